// Offscreen renderer: runs the saver's own engine without a window and writes frames
// as an indexed PNG or an animated GIF, for previews and regression checks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "hack/canvas_fit.h"
#include "settings/settings.h"
#include "tools/render/picture.h"
#include "tools/render/png_writer.h"
#include "tools/render/render_options.h"
#ifdef ZINTRA_RENDER_HAVE_GIF
#include "tools/render/gif_writer.h"
#endif
#include "zintra_version.h"

namespace {

// Prints why a run failed and answers its exit status.
int failed(const std::string& message)
{
    std::fprintf(stderr, "zintra-render: %s\n", message.c_str());
    return 1;
}

bool failedToMake(const std::string& message)
{
    (void)failed(message);
    return false;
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

bool fitToClient = false;  // --fit on a stretched canvas
std::vector<uint8_t> fitImage;

// --fit: the client as zintra shows a stretched canvas, in the part canvasShownArea
// gives, nearest neighbour, and black (index 255) around it.
Picture fittedPicture(const FrameView& frame)
{
    const int32_t w = frame.clientWidth, h = frame.clientHeight;
    const ScreenRect shown = canvasShownArea({0, 0, w, h}, frame.width, frame.height);
    fitImage.assign(size_t(w) * size_t(h), 255);
    for (int32_t y = 0; y < shown.height; ++y) {
        const uint8_t* source = frame.pixels + size_t(int64_t(y) * frame.height / shown.height) * size_t(frame.pitch);
        uint8_t* row = fitImage.data() + size_t(shown.y + y) * size_t(w) + size_t(shown.x);
        for (int32_t x = 0; x < shown.width; ++x)
            row[x] = source[int64_t(x) * frame.width / shown.width];
    }
    return {fitImage.data(), size_t(w), w, h};
}

// What the screen shows after the last tick. A plain --size run writes the frame
// itself, at the canvas size.
Picture currentPicture()
{
    if (fitToClient)
        return fittedPicture(saverFrame(savers[0]));
    if (screenImage.empty()) {
        const FrameView frame = saverFrame(savers[0]);
        return {frame.pixels, size_t(frame.pitch), frame.width, frame.height};
    }
    drawScreen();
    return {screenImage.data(), size_t(screenWidth), screenWidth, screenHeight};
}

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
        return failedToMake("out of memory");
    scale = o.scale;
    const ScreenBox box = boundingBox(screenLayout(o));
    InstancePlace places[maxInstances];
    const int count = placeInstances(o, places);
    for (int i = 0; i < count; ++i) {
        const InstancePlace& p = places[i];
        if (!makeSaver(savers[saverCount], sheet, settings, p.seed, p.clientWidth, p.clientHeight))
            return failedToMake("out of memory");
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
    fitToClient = o.fit && screenImage.empty() && saverFrame(savers[0]).stretched;
    if (fitToClient) {
        screenWidth = saverFrame(savers[0]).clientWidth;
        screenHeight = saverFrame(savers[0]).clientHeight;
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
    std::string message;
    if (!o.gif.empty() && !gif.open(o.gif, delayCs, screenWidth, screenHeight, saverPalette(), message))
        return failed(message);
#endif
    for (uint64_t tick = 1; tick <= last; ++tick) {
        for (int32_t i = 0; i < saverCount; ++i)
            composeNextFrame(savers[i]);
        const bool still = !o.out.empty() && tick == o.ticks;
        const bool kept = !o.gif.empty() && tick >= o.from && tick <= o.to && (tick - o.from) % o.every == 0;
        if (!still && !kept)
            continue;
        const Picture picture = currentPicture();
        std::string message;
        if (still && !writePng(o.out, picture, saverPalette(), message))
            return failed(message);
#ifdef ZINTRA_RENDER_HAVE_GIF
        if (kept && !gif.addFrame(picture, message))
            return failed(message);
#endif
    }
#ifdef ZINTRA_RENDER_HAVE_GIF
    if (!o.gif.empty() && !gif.close(message))
        return failed(message);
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
        std::fputs(renderUsageText, stdout);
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