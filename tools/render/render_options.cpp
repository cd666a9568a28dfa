// zintra-render's command line: its options, the monitor list it takes, and where the
// instances of a run go.
#include "tools/render/render_options.h"

#include <algorithm>
#include <cstdio>

#include "settings/numbers_from_text.h"
#include "settings/setting_table.h"

const char renderUsageText[] =
    "usage: zintra-render [options] (--out FILE.png | --gif FILE.gif | both)\n"
    "\n"
    "Runs the saver's engine offscreen and writes what it would show.\n"
    "\n"
    "  --size WxH       client area in pixels, 1 to 8192 each (default 640x480).\n"
    "                   The canvas follows the saver's rule: the client size, or a\n"
    "                   640x480 canvas when either side is below 640x480. Without\n"
    "                   --scale, images are written at the canvas size.\n"
    "  --monitors LIST  the whole virtual screen instead of --size: monitors as\n"
    "                   WxH+X+Y, comma-separated, the first one the primary, e.g.\n"
    "                   1920x1080+0+0,1280x1024-1280+56. X and Y are Windows\n"
    "                   coordinates (a minus sign is a negative coordinate, not a\n"
    "                   distance from the right). Each side 1 to 16384, at most 16\n"
    "                   monitors, none overlapping, their bounding box at most\n"
    "                   67108864 pixels. Each monitor runs its own saver, monitor i\n"
    "                   with the seed N + i x 0x9E3779B9 (modulo 2^32; the primary\n"
    "                   keeps N), all for the same ticks. The image covers the\n"
    "                   bounding box, black (index 255) where no monitor is.\n"
    "  --scale N        1 to 4 (default 1): each monitor (or the --size client) runs\n"
    "                   a canvas of ceil(W/N) x ceil(H/N), shown N times enlarged\n"
    "                   (each canvas pixel an N x N block) and cut to the monitor;\n"
    "                   with N > 1 the image has the client size. A canvas below\n"
    "                   640x480 is stretched over its monitor, as the Windows saver\n"
    "                   does; with --fit the scale drops instead (see --fit).\n"
    "  --seed N         random seed, 0 to 4294967295 (default 1); the saver uses\n"
    "                   the millisecond clock here.\n"
    "  --count N        number of pictures, 1 to 20 (default 1).\n"
    "  --kinds MASK     enabled kinds as the stored \"ObjType\" mask, decimal or\n"
    "                   0x-prefixed hex: bit i is kind i (0 crest, 1 boy (Seron),\n"
    "                   2 seven (7), 3 bar, 4 bell, 5 cherry, 6 watermelon (Melon),\n"
    "                   7 replay, 8 dragon (Volzark), 9 beast (Mirte), 10 ghost\n"
    "                   (Tampe), 11 chance), bit 12 the \"All\" box. At most 0x1fff\n"
    "                   and at least one of bits 0 to 11 (default 0x001, the crest\n"
    "                   alone).\n"
    "  --trail 0|1      afterimage trail, the \"Mirage\" setting (default 0);\n"
    "                   --trail alone is --trail 1, --no-trail is --trail 0.\n"
    "  --logo 0|1       centred logo behind the pictures, the \"DispZintraLogo\"\n"
    "                   setting (default 1); --logo alone is --logo 1, --no-logo\n"
    "                   is --logo 0.\n"
    "  --ticks N        for --out: the frame shown after N timer ticks, N >= 1;\n"
    "                   tick 1 is the first frame the saver shows (default 1).\n"
    "  --out FILE       write that frame as an 8-bit indexed PNG with the saver's\n"
    "                   palette.\n"
    "  --gif FILE       write an animated GIF of the frames after ticks A to B\n"
    "                   (looping; after the first frame only the changed\n"
    "                   rectangle is stored). Works with --monitors and --scale\n"
    "                   too, up to 65535 pixels a side.\n"
    "  --from A         first tick of the GIF, A >= 1 (default 1).\n"
    "  --to B           last tick of the GIF, B >= A (default A + 119).\n"
    "  --every K        keep every K-th tick in the GIF, 1 to 100 (default 1).\n"
    "                   Each kept frame lasts K x 16 ms rounded to hundredths of a\n"
    "                   second, at least 2 (GIF delays are in hundredths, and many\n"
    "                   viewers slow anything shorter than 2 down). At most 2000\n"
    "                   frames.\n"
    "  --fit            the fit rule of zintra, zintra-wayland and the page instead\n"
    "                   of the Windows saver's stretch: where the canvas at --scale\n"
    "                   would be below 640x480 the scale drops until it is not; a\n"
    "                   client below 640x480 even at scale 1 shows the stretched\n"
    "                   canvas in its own shape, centred on black, unless the\n"
    "                   client is within a sixteenth of that shape. The image has\n"
    "                   the client (or the bounding box's) size.\n"
    "  --help           show this text.\n"
    "  --version        print the version.\n"
    "\n"
    "A later option overrides an earlier one; --size and --monitors exclude each\n"
    "other. Exit status: 0 on success, 2 for a bad command line, 1 when an image\n"
    "cannot be written or memory runs out.\n";

namespace {

constexpr int32_t maxClientSide = 8192;
constexpr uint64_t maxTicks = 10000000;
constexpr uint64_t maxGifFrames = 2000;
constexpr uint64_t maxMonitorSide = 16384;
constexpr int64_t maxScreenPixels = int64_t(1) << 26;  // what the indexed-PNG reader takes
constexpr uint64_t maxScale = 4;
constexpr int64_t maxGifSide = 65535;

bool parseSize(const std::string& text, int32_t& width, int32_t& height)
{
    const size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return false;
    uint64_t w, h;
    if (!parseUnsigned(text.substr(0, cross), maxClientSide, w, false) ||
        !parseUnsigned(text.substr(cross + 1), maxClientSide, h, false) || w == 0 || h == 0)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

// A coordinate with its sign written out ("+0", "-1280"), whose monitor's far edge,
// `extent` further on, stays a 32-bit coordinate.
bool parseCoordinate(const std::string& text, int64_t extent, int64_t& value)
{
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-'))
        return false;
    const bool negative = text[0] == '-';
    uint64_t magnitude = 0;
    if (!parseUnsigned(text.substr(1), negative ? 0x80000000u : 0x7FFFFFFFu, magnitude, false))
        return false;
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return value + extent <= 0x7FFFFFFF;
}

// One monitor as WxH+X+Y.
bool parseMonitor(const std::string& text, Monitor& monitor)
{
    const size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return false;
    const size_t xSign = text.find_first_of("+-", cross + 1);
    if (xSign == std::string::npos)
        return false;
    const size_t ySign = text.find_first_of("+-", xSign + 1);
    if (ySign == std::string::npos)
        return false;
    uint64_t w, h;
    if (!parseUnsigned(text.substr(0, cross), maxMonitorSide, w, false) ||
        !parseUnsigned(text.substr(cross + 1, xSign - cross - 1), maxMonitorSide, h, false) || w == 0 || h == 0)
        return false;
    monitor.width = int32_t(w);
    monitor.height = int32_t(h);
    return parseCoordinate(text.substr(xSign, ySign - xSign), monitor.width, monitor.x) &&
           parseCoordinate(text.substr(ySign), monitor.height, monitor.y);
}

// Sets monitors when the list is usable, else says in problem what is wrong with it.
bool parseMonitors(const std::string& text, std::vector<Monitor>& monitors, std::string& problem)
{
    std::vector<Monitor> list;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string one = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        Monitor m = {};
        if (!parseMonitor(one, m)) {
            problem = "expected monitors as WxH+X+Y, comma-separated, each side 1 to 16384 and each edge a 32-bit "
                      "coordinate, e.g. 1920x1080+0+0,1280x1024-1280+0 ('" +
                      one + "' is not one)";
            return false;
        }
        if (list.size() == size_t(maxInstances)) {
            problem = "at most 16 monitors";
            return false;
        }
        list.push_back(m);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            const Monitor &a = list[i], &b = list[j];
            if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) {
                problem = "monitors " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " overlap";
                return false;
            }
        }
    const ScreenBox box = boundingBox(list);
    if (box.width * box.height > maxScreenPixels) {
        problem = "the monitors' bounding box, " + std::to_string(box.width) + "x" + std::to_string(box.height) +
                  ", has more than 67108864 pixels";
        return false;
    }
    monitors = list;
    return true;
}

}  // namespace

int usageError(const std::string& message)
{
    std::fprintf(stderr, "zintra-render: %s\nTry 'zintra-render --help'.\n", message.c_str());
    return 2;
}

ScreenBox boundingBox(const std::vector<Monitor>& monitors)
{
    int64_t left = monitors[0].x, top = monitors[0].y, right = left, bottom = top;
    for (const Monitor& m : monitors) {
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
    }
    return {left, top, right - left, bottom - top};
}

std::vector<Monitor> screenLayout(const Options& o)
{
    if (!o.monitors.empty())
        return o.monitors;
    return {Monitor{0, 0, o.clientWidth, o.clientHeight}};
}

int placeInstances(const Options& o, InstancePlace* places)
{
    const std::vector<Monitor> layout = screenLayout(o);
    const ScreenBox box = boundingBox(layout);
    ListedMonitor monitors[maxInstances];
    int count = 0;
    for (const Monitor& m : layout)
        monitors[count++] = {{int32_t(m.x), int32_t(m.y), m.width, m.height}, dpiForScale(o.scale)};
    const ScreenRect screen = {int32_t(box.left), int32_t(box.top), int32_t(box.width), int32_t(box.height)};
    return layOutInstances(screen, dpiForScale(o.scale), monitors, count, o.seed, places,
                           o.fit ? FitRule::keepShape : FitRule::stretch);
}

namespace {

// The row of a whole setting the tool takes (--count, --kinds, --trail, --logo), by its
// option with the dashes, or null; with no- before a negatable one, negated is set.
const SettingRow* renderSetting(const std::string& name, bool& negated)
{
    negated = false;
    for (const SettingRow& row : settingTable) {
        if (row.maskBit >= 0)
            continue;  // one kind or the "All" box: --kinds covers them
        const std::string option = std::string("--") + row.option;
        if (name == option)
            return &row;
        if (row.negatable && name == std::string("--no-") + row.option) {
            negated = true;
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

int parseOptions(int argc, char** argv, Options& o)
{
    setDefaultSettings(o.settings);
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            o.help = true;
            return 0;
        }
        if (name == "--version") {
            o.version = true;
            return 0;
        }
        if (name == "--fit") {
            o.fit = true;
            continue;
        }
        bool negated = false;
        if (const SettingRow* row = renderSetting(name, negated)) {
            // A flag takes 0 or 1 after it; alone, or before another option, it sets it.
            const bool flag = row->form == SettingForm::flag;
            if (flag && (negated || i + 1 >= argc || argv[i + 1][0] == '-')) {
                setSettingValue(o.settings, *row, negated ? 0u : 1u);
                continue;
            }
            if (i + 1 >= argc)
                return usageError(name + " needs a value");
            const std::string value = argv[++i];
            uint32_t n = 0;
            std::string expected;
            if (!parseSettingText(*row, value, n, expected))
                return usageError(name + " '" + value + "': expected " + expected);
            setSettingValue(o.settings, *row, n);
            continue;
        }
        static const char* const known[] = {"--size",  "--monitors", "--scale", "--seed", "--ticks",
                                            "--out",   "--gif",      "--from",  "--to",   "--every"};
        bool isKnown = false;
        for (const char* k : known)
            isKnown = isKnown || name == k;
        if (!isKnown)
            return usageError("unknown option '" + name + "'");
        if (i + 1 >= argc)
            return usageError(name + " needs a value");
        const std::string value = argv[++i];
        uint64_t n = 0;
        auto bad = [&](const std::string& expected) {
            return usageError(name + " '" + value + "': expected " + expected);
        };
        if (name == "--size") {
            if (!parseSize(value, o.clientWidth, o.clientHeight))
                return bad("WxH with each side 1 to 8192, e.g. 1024x768");
            o.sizeGiven = true;
        } else if (name == "--monitors") {
            std::string problem;
            if (!parseMonitors(value, o.monitors, problem))
                return usageError(name + " '" + value + "': " + problem);
        } else if (name == "--scale") {
            if (!parseUnsigned(value, maxScale, n, false) || n < 1)
                return bad("a whole number from 1 to 4");
            o.scale = int32_t(n);
        } else if (name == "--seed") {
            if (!parseUnsigned(value, 0xFFFFFFFFu, n, false))
                return bad("a whole number from 0 to 4294967295");
            o.seed = uint32_t(n);
        } else if (name == "--ticks") {
            if (!parseUnsigned(value, maxTicks, n, false) || n < 1)
                return bad("a tick from 1 to 10000000");
            o.ticks = n;
        } else if (name == "--from" || name == "--to") {
            if (!parseUnsigned(value, maxTicks, n, false) || n < 1)
                return bad("a tick from 1 to 10000000");
            if (name == "--from") {
                o.from = n;
                o.fromGiven = true;
            } else {
                o.to = n;
                o.toGiven = true;
            }
        } else if (name == "--every") {
            if (!parseUnsigned(value, 100, n, false) || n < 1)
                return bad("a step from 1 to 100");
            o.every = n;
        } else if (value.empty()) {
            return bad("a file name");
        } else {
            (name == "--out" ? o.out : o.gif) = value;
        }
    }
    if (o.out.empty() && o.gif.empty())
        return usageError("nothing to write: give --out FILE.png and/or --gif FILE.gif");
    if (o.gif.empty() && (o.fromGiven || o.toGiven || o.every != 1))
        return usageError("--from, --to and --every apply only with --gif");
    if (!o.toGiven)
        o.to = o.from + 119;
    if (o.to < o.from)
        return usageError("--to must not be before --from");
    if ((o.to - o.from) / o.every + 1 > maxGifFrames)
        return usageError("the GIF would have more than 2000 frames; narrow --from/--to or raise --every");
    if (o.sizeGiven && !o.monitors.empty())
        return usageError("--size and --monitors exclude each other: --monitors gives each monitor's size");
    if (!o.gif.empty()) {
        const ScreenBox box = boundingBox(screenLayout(o));
        if (box.width > maxGifSide || box.height > maxGifSide)
            return usageError("a GIF holds at most 65535 pixels a side, the screen is " +
                              std::to_string(box.width) + "x" + std::to_string(box.height));
    }
    return 0;
}
