// The DPI an X server's resources ask for.
#include "x11/resource_dpi.h"

#include <cstring>

uint32_t dpiFromResources(const char* resources)
{
    if (!resources)
        return 0;
    static const char name[] = "Xft.dpi:";
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? size_t(end - line) : std::strlen(line);
        if (length > sizeof name - 1 && std::strncmp(line, name, sizeof name - 1) == 0) {
            const char* at = line + sizeof name - 1;
            const char* stop = line + length;
            while (at < stop && (*at == ' ' || *at == '\t'))
                ++at;
            uint32_t dpi = 0;
            bool digits = false;
            // A fraction (Xft.dpi: 144.5) counts by its whole part.
            for (; at < stop && *at >= '0' && *at <= '9' && dpi < 100000; ++at) {
                dpi = dpi * 10 + uint32_t(*at - '0');
                digits = true;
            }
            const bool rest = at == stop || *at == '.' || *at == ' ' || *at == '\t' || *at == '\r';
            return digits && rest && dpi < 100000 ? dpi : 0;
        }
        if (!end)
            break;
        line = end + 1;
    }
    return 0;
}
