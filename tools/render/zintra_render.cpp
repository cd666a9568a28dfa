// Offscreen renderer: runs the saver's own engine without a window and writes frames
// as an indexed PNG or an animated GIF, for previews and regression checks.
#include <png.h>
#ifdef ZINTRA_RENDER_HAVE_GIF
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/screen_layout.h"
#include "engine/saver.h"
#include "settings/numbers_from_text.h"
#include "settings/settings.h"
#include "zintra_version.h"

namespace {

constexpr int32_t maxClientSide = 8192;
constexpr uint64_t maxTicks = 10000000;
constexpr uint64_t maxGifFrames = 2000;
constexpr uint64_t maxMonitorSide = 16384;
constexpr int64_t maxScreenPixels = int64_t(1) << 26;  // what the indexed-PNG reader takes
constexpr uint64_t maxScale = 4;
constexpr int64_t maxGifSide = 65535;
constexpr int32_t smallestUnstretchedWidth = 640;
constexpr int32_t smallestUnstretchedHeight = 480;

const char usageText[] =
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
    "                   with N > 1 the image has the client size. With --monitors or\n"
    "                   N > 1 a canvas below 640x480, which the saver would stretch,\n"
    "                   is refused: real monitors are larger.\n"
    "  --seed N         random seed, 0 to 4294967295 (default 1); the saver uses\n"
    "                   the millisecond clock here.\n"
    "  --count N        number of pictures, 1 to 20 (default 1).\n"
    "  --kinds MASK     enabled kinds as the stored \"ObjType\" mask, decimal or\n"
    "                   0x-prefixed hex: bit i is kind i (0 Crest, 1 Boy, 2 Seven,\n"
    "                   3 Bar, 4 Bell, 5 Cherry, 6 Watermelon, 7 Replay, 8 Dragon,\n"
    "                   9 Beast, 10 Ghost, 11 Chance), bit 12 the \"all\" box.\n"
    "                   At most 0x1fff and at least one of bits 0 to 11\n"
    "                   (default 0x001, Crest alone).\n"
    "  --trail 0|1      afterimage trail, the \"Mirage\" setting (default 0).\n"
    "  --logo 0|1       centred logo behind the pictures (default 1).\n"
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
    "  --help           show this text.\n"
    "  --version        print the version.\n"
    "\n"
    "A later option overrides an earlier one; --size and --monitors exclude each\n"
    "other. Exit status: 0 on success, 2 for a bad command line, 1 when an image\n"
    "cannot be written or memory runs out.\n";

// One monitor in Windows coordinates of the virtual screen.
struct Monitor {
    int64_t x;
    int64_t y;
    int32_t width;
    int32_t height;
};

struct Options {
    int32_t clientWidth = 640;
    int32_t clientHeight = 480;
    bool sizeGiven = false;
    std::vector<Monitor> monitors;  // empty: the one --size client at (0, 0)
    int32_t scale = 1;
    uint32_t seed = 1;
    int32_t count = 1;
    uint32_t kinds = 0x001;
    uint32_t trail = 0;
    uint32_t logo = 1;
    uint64_t ticks = 1;
    std::string out;
    std::string gif;
    uint64_t from = 1;
    uint64_t to = 0;  // 0: from + 119
    bool toGiven = false;
    bool fromGiven = false;
    uint64_t every = 1;
    bool help = false;
    bool version = false;
};

int usageError(const std::string& message)
{
    std::fprintf(stderr, "zintra-render: %s\nTry 'zintra-render --help'.\n", message.c_str());
    return 2;
}

bool fail(const std::string& message)
{
    std::fprintf(stderr, "zintra-render: %s\n", message.c_str());
    return false;
}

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

// WxH, or WxH+X+Y as --monitors takes it.
std::string monitorText(const Monitor& m, bool withOrigin)
{
    const std::string size = std::to_string(m.width) + "x" + std::to_string(m.height);
    if (!withOrigin)
        return size;
    return size + (m.x < 0 ? "" : "+") + std::to_string(m.x) + (m.y < 0 ? "" : "+") + std::to_string(m.y);
}

// The bounding box of the monitors: the virtual screen the image covers.
struct ScreenBox {
    int64_t left;
    int64_t top;
    int64_t width;
    int64_t height;
};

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

// Answers "" and sets monitors when the list is usable, else what is wrong with it.
std::string parseMonitors(const std::string& text, std::vector<Monitor>& monitors)
{
    std::vector<Monitor> list;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string one = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        Monitor m = {};
        if (!parseMonitor(one, m))
            return "expected monitors as WxH+X+Y, comma-separated, each side 1 to 16384 and each edge a 32-bit "
                   "coordinate, e.g. 1920x1080+0+0,1280x1024-1280+0 ('" +
                   one + "' is not one)";
        if (list.size() == size_t(maxInstances))
            return "at most 16 monitors";
        list.push_back(m);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            const Monitor &a = list[i], &b = list[j];
            if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
                return "monitors " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " overlap";
        }
    const ScreenBox box = boundingBox(list);
    if (box.width * box.height > maxScreenPixels)
        return "the monitors' bounding box, " + std::to_string(box.width) + "x" + std::to_string(box.height) +
               ", has more than 67108864 pixels";
    monitors = list;
    return "";
}

// The monitors of the run: the --monitors list, or the --size client alone.
std::vector<Monitor> screenLayout(const Options& o)
{
    if (!o.monitors.empty())
        return o.monitors;
    return {Monitor{0, 0, o.clientWidth, o.clientHeight}};
}

// Where the instances go, by the front ends' rule: the screen is the monitors' bounding
// box, and each monitor (all at the --scale's DPI) lies wholly inside it.
int placeInstances(const Options& o, InstancePlace* places)
{
    const std::vector<Monitor> layout = screenLayout(o);
    const ScreenBox box = boundingBox(layout);
    ListedMonitor monitors[maxInstances];
    int count = 0;
    for (const Monitor& m : layout)
        monitors[count++] = {{int32_t(m.x), int32_t(m.y), m.width, m.height}, dpiForScale(o.scale)};
    const ScreenRect screen = {int32_t(box.left), int32_t(box.top), int32_t(box.width), int32_t(box.height)};
    return layOutInstances(screen, dpiForScale(o.scale), monitors, count, o.seed, places);
}

// Returns 0 when the options are usable, else the exit status after a message.
int parseOptions(int argc, char** argv, Options& o)
{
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
        static const char* const known[] = {"--size",  "--monitors", "--scale", "--seed", "--count",
                                            "--kinds", "--trail",    "--logo",  "--ticks", "--out",
                                            "--gif",   "--from",     "--to",    "--every"};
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
            const std::string problem = parseMonitors(value, o.monitors);
            if (!problem.empty())
                return usageError(name + " '" + value + "': " + problem);
        } else if (name == "--scale") {
            if (!parseUnsigned(value, maxScale, n, false) || n < 1)
                return bad("a whole number from 1 to 4");
            o.scale = int32_t(n);
        } else if (name == "--seed") {
            if (!parseUnsigned(value, 0xFFFFFFFFu, n, false))
                return bad("a whole number from 0 to 4294967295");
            o.seed = uint32_t(n);
        } else if (name == "--count") {
            std::string expected;
            if (!parseCountText(value, o.count, expected))
                return bad(expected);
        } else if (name == "--kinds") {
            std::string expected;
            if (!parseKindMaskText(value, o.kinds, expected))
                return bad(expected);
        } else if (name == "--trail" || name == "--logo") {
            if (value != "0" && value != "1")
                return bad("0 or 1");
            (name == "--trail" ? o.trail : o.logo) = value == "1";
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
    if (!o.monitors.empty() || o.scale > 1) {
        const std::vector<Monitor> layout = screenLayout(o);
        InstancePlace places[maxInstances];
        (void)placeInstances(o, places);
        for (size_t i = 0; i < layout.size(); ++i) {
            const int32_t w = places[i].clientWidth, h = places[i].clientHeight;
            if (w >= smallestUnstretchedWidth && h >= smallestUnstretchedHeight)
                continue;
            const std::string which =
                o.monitors.empty() ? "--size " + monitorText(layout[i], false)
                                   : "monitor " + std::to_string(i + 1) + " (" + monitorText(layout[i], true) + ")";
            return usageError(which + " at --scale " + std::to_string(o.scale) + " would run a " + std::to_string(w) +
                              "x" + std::to_string(h) +
                              " canvas, below 640x480, which the saver stretches; real monitors are larger");
        }
    }
    if (!o.gif.empty()) {
        const ScreenBox box = boundingBox(screenLayout(o));
        if (box.width > maxGifSide || box.height > maxGifSide)
            return usageError("a GIF holds at most 65535 pixels a side, the screen is " +
                              std::to_string(box.width) + "x" + std::to_string(box.height));
    }
    return 0;
}

// Where a monitor's enlarged frame lies in the screen image, and how much of it shows.
struct Placement {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// Everything a run changes: the sheet every instance draws from, one saver per monitor,
// and the image of the whole screen they make.
PictureSheet sheet;
Saver savers[maxInstances];
int32_t saverCount = 0;  // savers made so far
Placement placements[maxInstances];
int32_t scale = 1;  // each canvas pixel is a scale by scale block
std::vector<uint8_t> screenImage;  // empty: the one saver's frame is the image as it is
int32_t screenWidth = 0;
int32_t screenHeight = 0;

// An image to write: rows pitch bytes apart, in the palette of savers[0], which every
// instance shares since it comes from the sheet.
struct Picture {
    const uint8_t* pixels;
    size_t pitch;
    int32_t width;
    int32_t height;
    const uint8_t* row(int32_t y) const { return pixels + size_t(y) * pitch; }
};

// Each monitor's frame enlarged into its place; the gaps between monitors stay black
// from the start. Rows after the first of a block repeat the row above.
void drawScreen()
{
    for (int32_t i = 0; i < saverCount; ++i) {
        const FrameView frame = saverFrame(savers[i]);
        const Placement& place = placements[i];
        for (int32_t y = 0; y < place.height; ++y) {
            uint8_t* row = screenImage.data() + size_t(place.top + y) * size_t(screenWidth) + size_t(place.left);
            if (y % scale != 0) {
                std::memcpy(row, row - screenWidth, size_t(place.width));
                continue;
            }
            const uint8_t* source = frame.pixels + size_t(y / scale) * size_t(frame.pitch);
            for (int32_t x = 0; x < place.width; ++x)
                row[x] = source[x / scale];
        }
    }
}

// What the screen shows after the last tick. A plain --size run writes the frame
// itself, at the canvas size.
Picture currentPicture()
{
    if (screenImage.empty()) {
        const FrameView frame = saverFrame(savers[0]);
        return {frame.pixels, size_t(frame.pitch), frame.width, frame.height};
    }
    drawScreen();
    return {screenImage.data(), size_t(screenWidth), screenWidth, screenHeight};
}

bool writePng(const std::string& path, const Picture& picture)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return fail(path + ": " + std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(out);
        return fail("out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return fail(path + ": PNG could not be written");
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, uint32_t(picture.width), uint32_t(picture.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int k = 0; k < 256; ++k) {
        colours[k].red = saverPalette()[k][0];
        colours[k].green = saverPalette()[k][1];
        colours[k].blue = saverPalette()[k][2];
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int32_t y = 0; y < picture.height; ++y)
        png_write_row(png, picture.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(out) != 0)
        return fail(path + ": " + std::strerror(errno));
    return true;
}

#ifdef ZINTRA_RENDER_HAVE_GIF
class GifWriter {
public:
    ~GifWriter()
    {
        if (gif_)
            close();
    }

    bool open(const std::string& path, int delayCs, int32_t width, int32_t height)
    {
        path_ = path;
        delayCs_ = delayCs;
        // Opened here rather than by giflib, which would create the file owner-only.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0)
            return fail(path + ": " + std::strerror(errno));
        int error = 0;
        gif_ = EGifOpenFileHandle(fd, &error);
        if (!gif_) {
            ::close(fd);
            return fail(path + ": " + GifErrorString(error));
        }
        ColorMapObject* map = GifMakeMapObject(256, nullptr);
        if (!map)
            return fail("out of memory");
        for (int k = 0; k < 256; ++k) {
            map->Colors[k].Red = saverPalette()[k][0];
            map->Colors[k].Green = saverPalette()[k][1];
            map->Colors[k].Blue = saverPalette()[k][2];
        }
        EGifSetGifVersion(gif_, true);
        const bool ok = EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        // Loop for ever.
        static const uint8_t loop[3] = {1, 0, 0};
        if (!ok || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
            EGifPutExtensionBlock(gif_, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK)
            return writeError();
        return true;
    }

    // The first frame is whole; later ones hold only the rectangle that changed, with
    // unchanged pixels as index 0. No frame can show index 0 itself (it is the cells'
    // transparent key and absent from the logo), so it is free to mean "as before".
    bool addFrame(const Picture& picture)
    {
        const int32_t width = picture.width, height = picture.height;
        int32_t left = 0, top = 0, right = width - 1, bottom = height - 1;
        const bool first = previous_.empty();
        if (first) {
            previous_.assign(size_t(width) * size_t(height), 0);
        } else {
            left = width;
            top = height;
            right = -1;
            bottom = -1;
            for (int32_t y = 0; y < height; ++y) {
                const uint8_t* row = picture.row(y);
                const uint8_t* before = previous_.data() + size_t(y) * size_t(width);
                for (int32_t x = 0; x < width; ++x)
                    if (row[x] != before[x]) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            }
            if (right < 0)  // nothing moved: one unchanged pixel
                left = right = top = bottom = 0;
        }
        const int32_t w = right - left + 1, h = bottom - top + 1;
        bool transparent = !first;
        for (int32_t y = top; y <= bottom && transparent; ++y)
            transparent = std::memchr(picture.row(y) + left, 0, size_t(w)) == nullptr;

        GraphicsControlBlock control = {};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = delayCs_;
        control.TransparentColor = transparent ? 0 : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
            EGifPutImageDesc(gif_, left, top, w, h, false, nullptr) != GIF_OK)
            return writeError();
        line_.resize(size_t(w));
        for (int32_t y = top; y <= bottom; ++y) {
            const uint8_t* row = picture.row(y) + left;
            uint8_t* before = previous_.data() + size_t(y) * size_t(width) + left;
            for (int32_t x = 0; x < w; ++x)
                line_[size_t(x)] = transparent && row[x] == before[x] ? 0 : row[x];
            std::memcpy(before, row, size_t(w));
            if (EGifPutLine(gif_, line_.data(), w) != GIF_OK)
                return writeError();
        }
        return true;
    }

    bool close()
    {
        int error = 0;
        const bool ok = EGifCloseFile(gif_, &error) == GIF_OK;
        gif_ = nullptr;
        return ok ? true : fail(path_ + ": " + GifErrorString(error));
    }

private:
    bool writeError() { return fail(path_ + ": " + GifErrorString(gif_->Error)); }

    GifFileType* gif_ = nullptr;
    std::string path_;
    int delayCs_ = 2;
    std::vector<uint8_t> previous_;  // the picture so far, as a viewer shows it
    std::vector<GifPixelType> line_;
};
#endif

// The saver's settings from the options, then one instance for each monitor with the
// window replaced by the monitor's canvas, and the screen image they are shown in.
bool createSavers(const Options& o)
{
    Settings settings;
    setDefaultSettings(settings);
    settings.pictureCount = o.count;
    applyKindMask(settings, o.kinds);
    settings.trail = o.trail;
    settings.showLogo = o.logo;
    if (!unpackSheet(sheet))
        return fail("out of memory");
    scale = o.scale;
    const ScreenBox box = boundingBox(screenLayout(o));
    InstancePlace places[maxInstances];
    const int count = placeInstances(o, places);
    for (int i = 0; i < count; ++i) {
        const InstancePlace& p = places[i];
        if (!makeSaver(savers[saverCount], sheet, settings, p.seed, p.clientWidth, p.clientHeight))
            return fail("out of memory");
        placements[saverCount] = {p.area.x, p.area.y, p.area.width, p.area.height};
        ++saverCount;
    }
    if (!o.monitors.empty() || scale > 1) {
        screenWidth = int32_t(box.width);
        screenHeight = int32_t(box.height);
        screenImage.assign(size_t(screenWidth) * size_t(screenHeight), 255);
    } else {
        screenWidth = saverFrame(savers[0]).width;
        screenHeight = saverFrame(savers[0]).height;
    }
    return true;
}

void releaseSavers()
{
    for (int32_t i = 0; i < saverCount; ++i)
        releaseSaver(savers[i]);
    saverCount = 0;
    releaseSheet(sheet);
}

int run(const Options& o)
{
    if (!createSavers(o))
        return 1;
    const uint64_t last = o.gif.empty() ? o.ticks : (o.out.empty() ? o.to : std::max(o.ticks, o.to));
#ifdef ZINTRA_RENDER_HAVE_GIF
    GifWriter gif;
    const int delayCs = std::max(2, int((o.every * 16 + 5) / 10));
    if (!o.gif.empty() && !gif.open(o.gif, delayCs, screenWidth, screenHeight))
        return 1;
#endif
    for (uint64_t tick = 1; tick <= last; ++tick) {
        for (int32_t i = 0; i < saverCount; ++i)
            composeNextFrame(savers[i]);
        const bool still = !o.out.empty() && tick == o.ticks;
        const bool kept = !o.gif.empty() && tick >= o.from && tick <= o.to && (tick - o.from) % o.every == 0;
        if (!still && !kept)
            continue;
        const Picture picture = currentPicture();
        if (still && !writePng(o.out, picture))
            return 1;
#ifdef ZINTRA_RENDER_HAVE_GIF
        if (kept && !gif.addFrame(picture))
            return 1;
#endif
    }
#ifdef ZINTRA_RENDER_HAVE_GIF
    if (!o.gif.empty() && !gif.close())
        return 1;
#endif
    releaseSavers();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = parseOptions(argc, argv, options))
        return status;
    if (options.help) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zintra-render %s\n", ZINTRA_VERSION);
        return 0;
    }
#ifndef ZINTRA_RENDER_HAVE_GIF
    if (!options.gif.empty())
        return usageError("this build has no GIF support (giflib was not found)");
#endif
    return run(options);
}
