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

// Everything a run changes: the sheet every instance draws from, one saver per monitor,
// where each shows, and the image of the whole screen they make.
PictureSheet sheet;
Saver savers[maxInstances];
int32_t saverCount = 0;  // savers made so far
InstancePlace places[maxInstances];
std::vector<uint8_t> screenImage;  // empty: the one saver's frame is the image as it is
int32_t screenWidth = 0;
int32_t screenHeight = 0;

// One instance's frame in its place, as the front ends show it: each canvas pixel a
// scale by scale block from the area's corner, cut to the area; a stretched canvas
// nearest neighbour over the part of the area it shows in. Rows after the first of a
// block repeat the row above.
void drawInstance(const FrameView& frame, const InstancePlace& place)
{
    const ScreenRect& a = place.shown;
    for (int32_t y = 0; y < a.height; ++y) {
        uint8_t* row = screenImage.data() + size_t(a.y + y) * size_t(screenWidth) + size_t(a.x);
        if (frame.stretched) {
            const uint8_t* source = frame.pixels + size_t(int64_t(y) * frame.height / a.height) * size_t(frame.pitch);
            for (int32_t x = 0; x < a.width; ++x)
                row[x] = source[int64_t(x) * frame.width / a.width];
            continue;
        }
        const int32_t s = place.scale;
        if (y % s != 0) {
            std::memcpy(row, row - screenWidth, size_t(a.width));
            continue;
        }
        const uint8_t* source = frame.pixels + size_t(y / s) * size_t(frame.pitch);
        for (int32_t x = 0; x < a.width; ++x)
            row[x] = source[x / s];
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
    for (int32_t i = 0; i < saverCount; ++i)
        drawInstance(saverFrame(savers[i]), places[i]);
    return {screenImage.data(), size_t(screenWidth), screenWidth, screenHeight};
}

// The saver's settings from the options, then one instance for each monitor with the
// window replaced by the monitor's canvas, and the screen image they are shown in.
bool createSavers(const Options& o)
{
    const Settings& settings = o.settings;
    if (!unpackSheet(sheet))
        return failedToMake("out of memory");
    const ScreenBox box = boundingBox(screenLayout(o));
    const int count = placeInstances(o, places);
    for (int i = 0; i < count; ++i) {
        const InstancePlace& p = places[i];
        if (!makeSaver(savers[saverCount], sheet, settings, p.seed, p.clientWidth, p.clientHeight))
            return failedToMake("out of memory");
        ++saverCount;
    }
    if (!o.monitors.empty() || o.scale > 1 || o.fit) {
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