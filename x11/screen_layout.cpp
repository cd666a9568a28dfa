// Where zintra's saver instances go on a window over several monitors, and the DPI the
// X resources ask for.
#include "x11/screen_layout.h"

#include <cstring>

int placeScreenAreas(const ScreenArea* monitors, int count, int32_t windowX, int32_t windowY, int32_t windowWidth,
                     int32_t windowHeight, ScreenArea* areas)
{
    int placed = 0;
    for (int k = 0; k < count && placed < maxScreenAreas; ++k) {
        const ScreenArea& m = monitors[k];
        const int64_t left = int64_t(m.x) - windowX, top = int64_t(m.y) - windowY;
        // A monitor the window does not wholly cover shows nothing of the saver.
        if (m.width <= 0 || m.height <= 0 || left < 0 || top < 0 || left + m.width > windowWidth ||
            top + m.height > windowHeight)
            continue;
        areas[placed++] = ScreenArea{int32_t(left), int32_t(top), m.width, m.height};
    }
    if (placed <= 1) {
        areas[0] = ScreenArea{0, 0, windowWidth, windowHeight};
        return 1;
    }
    return placed;
}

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
