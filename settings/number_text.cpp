// Whole numbers from command-line text, shared by the tools and the X11 front end.
#include "settings/number_text.h"

#include "settings/settings.h"

bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value, bool allowHex)
{
    size_t at = 0;
    unsigned base = 10;
    if (allowHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        at = 2;
    }
    if (at >= text.size())
        return false;
    uint64_t v = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return false;
        if (digit > limit || v > (limit - digit) / base)
            return false;
        v = v * base + digit;
    }
    value = v;
    return true;
}

std::string parseCountText(const std::string& text, int32_t& count)
{
    uint64_t n = 0;
    if (!parseUnsigned(text, uint64_t(objNumHighest), n, false) || n < uint64_t(objNumLowest))
        return "a number of pictures from 1 to 20";
    count = int32_t(n);
    return "";
}

std::string parseKindMaskText(const std::string& text, uint32_t& mask)
{
    uint64_t n = 0;
    if (!parseUnsigned(text, allFlagsMask, n, true))
        return "a mask from 0x001 to 0x1fff (decimal or 0x-prefixed hex)";
    if ((n & kindBitsMask) == 0)
        return "a mask enabling at least one kind (bits 0 to 11)";
    mask = uint32_t(n);
    return "";
}
