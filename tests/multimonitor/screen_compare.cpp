// Pixel comparison of an X root screenshot with a Windows virtual-screen picture.
#include "tests/multimonitor/screen_compare.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

const unsigned char* pixelAt(const RgbImage& image, int x, int y) {
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

std::string sizeText(const RgbImage& image) {
    return std::to_string(image.width) + "x" + std::to_string(image.height);
}

}  // namespace

bool compareScreen(const RgbImage& screenshot, const RgbImage& reference, const std::vector<ScreenRect>& monitors,
    ScreenComparison& result, std::string& error) {
    const ScreenRect box = boundingBox(monitors);
    if (reference.width != box.width || reference.height != box.height) {
        error = "the reference is " + sizeText(reference) + ", the virtual screen " + formatGeometry(box);
        return false;
    }
    if (screenshot.width < box.width || screenshot.height < box.height) {
        error = "the screenshot is " + sizeText(screenshot) + ", smaller than the virtual screen " + formatGeometry(box);
        return false;
    }
    result = {};
    for (const ScreenRect& monitor : monitors) {
        MonitorDifference difference;
        difference.monitor = monitor;
        for (int y = monitor.y; y < monitor.y + monitor.height; ++y) {
            for (int x = monitor.x; x < monitor.x + monitor.width; ++x) {
                // Both pictures start at the virtual screen's top-left corner.
                const int column = x - box.x, row = y - box.y;
                if (std::memcmp(pixelAt(screenshot, column, row), pixelAt(reference, column, row), 3) != 0 &&
                    difference.differing++ == 0) {
                    difference.firstX = x;
                    difference.firstY = y;
                }
            }
        }
        result.monitors.push_back(difference);
    }
    for (int row = 0; row < screenshot.height; ++row) {
        for (int column = 0; column < screenshot.width; ++column) {
            bool onMonitor = false;
            for (const ScreenRect& monitor : monitors) {
                onMonitor = onMonitor || containsPoint(monitor, column + box.x, row + box.y);
            }
            if (onMonitor) {
                continue;
            }
            ++result.outsidePixels;
            const unsigned char* pixel = pixelAt(screenshot, column, row);
            if ((pixel[0] | pixel[1] | pixel[2]) != 0 && result.litOutside++ == 0) {
                result.firstLitX = column;
                result.firstLitY = row;
            }
        }
    }
    return true;
}
