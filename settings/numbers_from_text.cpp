// Settings read from text: the dialog's count field ("%d" both ways) and the whole
// numbers of command lines.
#include "settings/numbers_from_text.h"

#include <cwchar>

#include "settings/settings.h"

bool countFromText(const wchar_t* text, int32_t& number)
{
    // Never more than the field can hold, so no run of digits can overflow "%d".
    wchar_t field[countTextLimit + 1] = {};
    for (int i = 0; i < countTextLimit && text[i] != L'\0'; ++i)
        field[i] = text[i];
    int converted = 0;
    if (swscanf(field, L"%d", &converted) != 1)
        return false;
    number = converted;
    return true;
}

bool countTextIsValid(const wchar_t* text)
{
    int32_t number = 0;
    return countFromText(text, number) && number >= pictureCountLowest && number <= pictureCountHighest;
}

void countToText(int32_t number, wchar_t* text, size_t size) { (void)swprintf(text, size, L"%d", int(number)); }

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

bool parseCountText(const std::string& text, int32_t& count, std::string& expected)
{
    uint64_t n = 0;
    if (!parseUnsigned(text, uint64_t(pictureCountHighest), n, false) || n < uint64_t(pictureCountLowest)) {
        expected = "a number of pictures from 1 to 20";
        return false;
    }
    count = int32_t(n);
    return true;
}

bool parseKindMaskText(const std::string& text, uint32_t& mask, std::string& expected)
{
    uint64_t n = 0;
    if (!parseUnsigned(text, allFlagsMask, n, true)) {
        expected = "a mask from 0x001 to 0x1fff (decimal or 0x-prefixed hex)";
        return false;
    }
    if ((n & kindBitsMask) == 0) {
        expected = "a mask enabling at least one kind (bits 0 to 11)";
        return false;
    }
    mask = uint32_t(n);
    return true;
}

bool parseSettingText(const SettingRow& row, const std::string& text, uint32_t& value, std::string& expected)
{
    if (row.form == SettingForm::number) {
        int32_t count = 0;
        if (!parseCountText(text, count, expected))
            return false;
        value = uint32_t(count);
        return true;
    }
    if (row.form == SettingForm::kindMask)
        return parseKindMaskText(text, value, expected);
    if (text != "0" && text != "1") {
        expected = "0 or 1";
        return false;
    }
    value = text == "1" ? 1u : 0u;
    return true;
}
