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

#include "engine/saver.h"
#include "settings/numbers_from_text.h"
#include "settings/settings.h"
#include "zintra_version.h"

namespace {

constexpr int32_t maxClientSide = 8192;
constexpr uint64_t maxTicks = 10000000;
constexpr uint64_t maxGifFrames = 2000;

const char usageText[] =
    "usage: zintra-render [options] (--out FILE.png | --gif FILE.gif | both)\n"
    "\n"
    "Runs the saver's engine offscreen and writes what it would show.\n"
    "\n"
    "  --size WxH       client area in pixels, 1 to 8192 each (default 640x480).\n"
    "                   The canvas follows the saver's rule: the client size, or a\n"
    "                   640x480 canvas when either side is below 640x480. Images\n"
    "                   are always written at the canvas size.\n"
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
    "                   rectangle is stored).\n"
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
    "A later option overrides an earlier one. Exit status: 0 on success, 2 for a\n"
    "bad command line, 1 when an image cannot be written or memory runs out.\n";

struct Options {
    int32_t clientWidth = 640;
    int32_t clientHeight = 480;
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
        static const char* const known[] = {"--size", "--seed",  "--count", "--kinds", "--trail", "--logo",
                                            "--ticks", "--out", "--gif",   "--from",  "--to",    "--every"};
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
        } else if (name == "--seed") {
            if (!parseUnsigned(value, 0xFFFFFFFFu, n, false))
                return bad("a whole number from 0 to 4294967295");
            o.seed = uint32_t(n);
        } else if (name == "--count") {
            const std::string expected = parseCountText(value, o.count);
            if (!expected.empty())
                return bad(expected);
        } else if (name == "--kinds") {
            const std::string expected = parseKindMaskText(value, o.kinds);
            if (!expected.empty())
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
    return 0;
}

// The one saver this tool renders, and the sheet it draws from.
PictureSheet sheet;
Saver saver;

// The frame as written: canvas-sized rows, without the pitch padding.
const uint8_t* frameRow(int32_t y) { return saver.canvas.framePixels + size_t(y) * size_t(saver.canvas.pitch); }

bool writePng(const std::string& path)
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
    png_set_IHDR(png, info, uint32_t(saver.canvas.width), uint32_t(saver.canvas.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int k = 0; k < 256; ++k) {
        colours[k].red = saver.palette[k][0];
        colours[k].green = saver.palette[k][1];
        colours[k].blue = saver.palette[k][2];
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int32_t y = 0; y < saver.canvas.height; ++y)
        png_write_row(png, frameRow(y));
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

    bool open(const std::string& path, int delayCs)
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
            map->Colors[k].Red = saver.palette[k][0];
            map->Colors[k].Green = saver.palette[k][1];
            map->Colors[k].Blue = saver.palette[k][2];
        }
        EGifSetGifVersion(gif_, true);
        const bool ok = EGifPutScreenDesc(gif_, saver.canvas.width, saver.canvas.height, 8, 0, map) == GIF_OK;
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
    bool addFrame()
    {
        const int32_t width = saver.canvas.width, height = saver.canvas.height;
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
                const uint8_t* row = frameRow(y);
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
            transparent = std::memchr(frameRow(y) + left, 0, size_t(w)) == nullptr;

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
            const uint8_t* row = frameRow(y) + left;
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

// The saver's settings from the options, then its creation with the window replaced
// by the requested client size.
bool createSaver(const Options& o)
{
    Settings settings;
    setDefaultSettings(settings);
    settings.objNum = o.count;
    applyKindMask(settings, o.kinds);
    settings.mirage = o.trail;
    settings.dispLogo = o.logo;
    if (!unpackSheet(sheet) || !makeSaver(saver, sheet, settings, o.seed, o.clientWidth, o.clientHeight))
        return fail("out of memory");
    return true;
}

int run(const Options& o)
{
    if (!createSaver(o))
        return 1;
    const uint64_t last = o.gif.empty() ? o.ticks : (o.out.empty() ? o.to : std::max(o.ticks, o.to));
#ifdef ZINTRA_RENDER_HAVE_GIF
    GifWriter gif;
    const int delayCs = std::max(2, int((o.every * 16 + 5) / 10));
    if (!o.gif.empty() && !gif.open(o.gif, delayCs))
        return 1;
#endif
    for (uint64_t tick = 1; tick <= last; ++tick) {
        composeNextFrame(saver);
        if (!o.out.empty() && tick == o.ticks && !writePng(o.out))
            return 1;
#ifdef ZINTRA_RENDER_HAVE_GIF
        if (!o.gif.empty() && tick >= o.from && tick <= o.to && (tick - o.from) % o.every == 0 && !gif.addFrame())
            return 1;
#endif
    }
#ifdef ZINTRA_RENDER_HAVE_GIF
    if (!o.gif.empty() && !gif.close())
        return 1;
#endif
    releaseSaver(saver);
    releaseSheet(sheet);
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
