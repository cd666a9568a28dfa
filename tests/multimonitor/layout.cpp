// Parsing and measuring monitor layouts written in Windows' coordinates.
#include "tests/multimonitor/layout.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace {

// Geometry numbers stay far inside what X and Windows accept.
constexpr long largestCoordinate = 32767;

bool readNumber(const std::string& text, std::size_t& at, long& value) {
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    return at > start && value <= largestCoordinate && (at == text.size() || text[at] < '0' || text[at] > '9');
}

bool readSigned(const std::string& text, std::size_t& at, long& value) {
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) {
        return false;
    }
    const bool negative = text[at++] == '-';
    if (!readNumber(text, at, value)) {
        return false;
    }
    value = negative ? -value : value;
    return true;
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

bool operator==(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool operator<(const ScreenRect& a, const ScreenRect& b) {
    return std::tie(a.y, a.x, a.height, a.width) < std::tie(b.y, b.x, b.height, b.width);
}

bool parseGeometry(const std::string& text, ScreenRect& rect) {
    std::size_t at = 0;
    long width = 0, height = 0, x = 0, y = 0;
    if (!readNumber(text, at, width) || at >= text.size() || text[at++] != 'x' || !readNumber(text, at, height) ||
        !readSigned(text, at, x) || !readSigned(text, at, y) || at != text.size() || width == 0 || height == 0) {
        return false;
    }
    rect = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
    return true;
}

std::string formatGeometry(const ScreenRect& rect) {
    const auto sign = [](int value) { return (value < 0 ? "-" : "+") + std::to_string(value < 0 ? -value : value); };
    return std::to_string(rect.width) + "x" + std::to_string(rect.height) + sign(rect.x) + sign(rect.y);
}

bool parseLayout(const std::string& text, std::vector<ScreenRect>& monitors, std::string& error) {
    monitors.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        ScreenRect rect;
        if (!parseGeometry(item, rect)) {
            error = "\"" + item + "\" is not WxH+X+Y";
            return false;
        }
        for (const ScreenRect& other : monitors) {
            if (overlaps(rect, other)) {
                error = formatGeometry(rect) + " overlaps " + formatGeometry(other);
                return false;
            }
        }
        monitors.push_back(rect);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (monitors[0].x != 0 || monitors[0].y != 0) {
        error = "the first monitor is the primary and lies at +0+0, not " + formatGeometry(monitors[0]);
        return false;
    }
    return true;
}

ScreenRect boundingBox(const std::vector<ScreenRect>& monitors) {
    if (monitors.empty()) {
        return {};
    }
    int left = monitors[0].x, top = monitors[0].y;
    int right = left + monitors[0].width, bottom = top + monitors[0].height;
    for (const ScreenRect& rect : monitors) {
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    return {left, top, right - left, bottom - top};
}

bool containsPoint(const ScreenRect& rect, int x, int y) {
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}
