// The harness's native checker:
//   zintra-monitor-check report LAYOUT REPORT SECTION
//       the section of one of monitor_report's files lists exactly the layout's
//       monitors (rectangles, the first the primary, the virtual screen their bounding
//       box, SM_CMONITORS their number)
//   zintra-monitor-check pattern LAYOUT OUT.png
//       the picture monitor_report's "paint inside" shows, as the virtual screen
//   zintra-monitor-check compare LAYOUT SCREENSHOT.png REFERENCE.png
//       the X root screenshot against a virtual-screen picture, monitor by monitor,
//       and the lit pixels where no monitor is
// Exit status 0 when everything matches, 1 when something does not, 2 for bad input.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/multimonitor/layout.h"
#include "tests/multimonitor/rgb_png.h"
#include "tests/multimonitor/screen_compare.h"

namespace {

struct ReportedMonitor {
    ScreenRect rect;
    bool primary = false;
    std::string device;
};

struct ReportSection {
    bool found = false;
    bool ended = false;
    std::string virtualScreen;
    long count = -1;
    std::string displayChangeSize;  // a WM_DISPLAYCHANGE's lParam, in a watcher's sections
    std::string cursor;
    std::vector<ReportedMonitor> monitors;
    std::vector<std::string> errors;
    std::vector<std::string> unreadable;
};

ReportSection readSection(std::istream& input, const std::string& name) {
    ReportSection section;
    std::string line;
    bool inside = false;
    while (std::getline(input, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (!inside) {
            std::string title;
            inside = word == "section" && words >> title && title == name;
            section.found = section.found || inside;
            continue;
        }
        if (word == "end") {
            section.ended = true;
            break;
        }
        std::string value, role, device;
        ReportedMonitor monitor;
        if (word == "virtual" && words >> value) {
            section.virtualScreen = value;
        } else if (word == "count" && words >> section.count) {
        } else if (word == "displaychange-size" && words >> section.displayChangeSize) {
        } else if (word == "cursor" && words >> section.cursor) {
        } else if (word == "monitor" && words >> value >> role >> device && parseGeometry(value, monitor.rect) &&
                   (role == "primary" || role == "secondary")) {
            monitor.primary = role == "primary";
            monitor.device = device;
            section.monitors.push_back(monitor);
        } else if (word == "error") {
            section.errors.push_back(line);
        } else {
            section.unreadable.push_back(line);
        }
    }
    return section;
}

std::string describe(const std::vector<ScreenRect>& rects) {
    std::string text;
    for (const ScreenRect& rect : rects) {
        text += (text.empty() ? "" : ",") + formatGeometry(rect);
    }
    return text.empty() ? "none" : text;
}

int checkReport(const std::vector<ScreenRect>& layout, const std::string& path, const std::string& name) {
    std::ifstream input(path);
    if (!input) {
        std::fprintf(stderr, "%s: cannot open\n", path.c_str());
        return 2;
    }
    const ReportSection section = readSection(input, name);
    std::vector<std::string> faults;
    if (!section.found || !section.ended) {
        faults.push_back(section.found ? "the section has no end" : "no such section");
    }
    for (const std::string& line : section.errors) {
        faults.push_back("the program says: " + line);
    }
    for (const std::string& line : section.unreadable) {
        faults.push_back("unreadable line: " + line);
    }
    const std::string box = formatGeometry(boundingBox(layout));
    if (section.virtualScreen != box) {
        faults.push_back("virtual screen " + section.virtualScreen + ", the layout's bounding box is " + box);
    }
    if (section.count != static_cast<long>(layout.size())) {
        faults.push_back("SM_CMONITORS is " + std::to_string(section.count) + ", the layout has " +
            std::to_string(layout.size()));
    }
    std::vector<ScreenRect> listed, expected = layout;
    std::vector<std::string> primaries, devices;
    for (const ReportedMonitor& monitor : section.monitors) {
        listed.push_back(monitor.rect);
        devices.push_back(monitor.device);
        if (monitor.primary) {
            primaries.push_back(formatGeometry(monitor.rect));
        }
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    if (listed != expected) {
        faults.push_back("monitors " + describe(listed) + ", the layout's are " + describe(expected));
    }
    if (primaries.size() != 1 || primaries[0] != formatGeometry(layout[0])) {
        std::string named;
        for (const std::string& primary : primaries) {
            named += " " + primary;
        }
        faults.push_back("primary:" + (named.empty() ? std::string(" none") : named) + ", the layout's is " +
            formatGeometry(layout[0]));
    }
    std::sort(devices.begin(), devices.end());
    if (std::adjacent_find(devices.begin(), devices.end()) != devices.end()) {
        faults.push_back("two monitors share a device name");
    }
    for (const std::string& fault : faults) {
        std::printf("FAIL %s [%s]: %s\n", path.c_str(), name.c_str(), fault.c_str());
    }
    if (!faults.empty()) {
        return 1;
    }
    std::string order;
    for (const ReportedMonitor& monitor : section.monitors) {
        order += " " + monitor.device + "=" + formatGeometry(monitor.rect);
    }
    const std::string file = path.substr(path.find_last_of('/') + 1);
    std::printf("ok %s [%s] virtual %s, listed%s", file.c_str(), name.c_str(), box.c_str(), order.c_str());
    if (!section.cursor.empty()) {
        std::printf(", cursor at %s", section.cursor.c_str());
    }
    if (!section.displayChangeSize.empty()) {
        std::printf(", WM_DISPLAYCHANGE said %s", section.displayChangeSize.c_str());
    }
    std::printf("\n");
    return 0;
}

// The same rule as monitor_report's painter: a colour of its own for every pixel,
// never black; black where no monitor is.
int writePattern(const std::vector<ScreenRect>& layout, const std::string& path) {
    const ScreenRect box = boundingBox(layout);
    RgbImage image;
    image.width = box.width;
    image.height = box.height;
    image.pixels.assign(static_cast<size_t>(box.width) * box.height * 3, 0);
    for (const ScreenRect& monitor : layout) {
        for (int y = monitor.y - box.y; y < monitor.y - box.y + monitor.height; ++y) {
            for (int x = monitor.x - box.x; x < monitor.x - box.x + monitor.width; ++x) {
                unsigned char* pixel = &image.pixels[(static_cast<size_t>(y) * box.width + x) * 3];
                pixel[0] = static_cast<unsigned char>(x & 255);
                pixel[1] = static_cast<unsigned char>(y & 255);
                pixel[2] = static_cast<unsigned char>(0x80 | ((x >> 8) & 15) << 3 | ((y >> 8) & 7));
            }
        }
    }
    std::string error;
    if (!writeRgbPng(path, image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return 0;
}

int compare(const std::vector<ScreenRect>& layout, const std::string& screenshotPath, const std::string& referencePath) {
    RgbImage screenshot, reference;
    ScreenComparison result;
    std::string error;
    if (!readRgbPng(screenshotPath, screenshot, error) || !readRgbPng(referencePath, reference, error) ||
        !compareScreen(screenshot, reference, layout, result, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    bool same = result.litOutside == 0;
    for (const MonitorDifference& monitor : result.monitors) {
        std::printf("monitor %s differing %ld of %ld", formatGeometry(monitor.monitor).c_str(), monitor.differing,
            static_cast<long>(monitor.monitor.width) * monitor.monitor.height);
        if (monitor.differing > 0) {
            std::printf(" first at %d,%d", monitor.firstX, monitor.firstY);
        }
        std::printf("\n");
        same = same && monitor.differing == 0;
    }
    std::printf("outside lit %ld of %ld", result.litOutside, result.outsidePixels);
    if (result.litOutside > 0) {
        std::printf(" first at root %d,%d", result.firstLitX, result.firstLitY);
    }
    std::printf("\n");
    return same ? 0 : 1;
}

int usage() {
    std::fprintf(stderr,
        "usage: zintra-monitor-check report LAYOUT REPORT SECTION\n"
        "       zintra-monitor-check pattern LAYOUT OUT.png\n"
        "       zintra-monitor-check compare LAYOUT SCREENSHOT.png REFERENCE.png\n"
        "LAYOUT is WxH+X+Y[,WxH+X+Y...] in Windows coordinates, the primary first at +0+0\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    std::vector<ScreenRect> layout;
    std::string error;
    if (!parseLayout(argv[2], layout, error)) {
        std::fprintf(stderr, "bad layout %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    if (command == "report" && argc == 5) {
        return checkReport(layout, argv[3], argv[4]);
    }
    if (command == "pattern" && argc == 4) {
        return writePattern(layout, argv[3]);
    }
    if (command == "compare" && argc == 5) {
        return compare(layout, argv[3], argv[4]);
    }
    return usage();
}
