// The engine's contract with the front ends: an instance made, stepped and released.
#include "engine/saver.h"

#include "assets/palette_table.h"

bool makeSaver(Saver& saver, const PictureSheet& sheet, const Settings& settings, uint32_t seed, int32_t clientWidth,
              int32_t clientHeight)
{
    saver = Saver{};
    saver.settings = settings;
    saver.sheet = sheet.pixels;
    seedRandom(saver.random, seed);
    paletteFromTable(paletteTable, saver.palette);
    (void)createScratchHeap(saver.heap);  // a failure shows as a missing block below
    sizeCanvasForClient(saver.canvas, clientWidth, clientHeight);
    resetDrawnCells(saver.drawn);
    // Every tick relies on every buffer, so a missing one fails the creation rather
    // than the first frame.
    const bool ok = saver.sheet && allocFrame(saver.canvas, saver.heap) && initActors(saver) &&
                   paintBackground(saver.canvas, saver.heap, saver.sheet, saver.settings.showLogo);
    if (!ok) {
        releaseSaver(saver);
        return false;
    }
    return true;
}

void releaseSaver(Saver& saver)
{
    destroyScratchHeap(saver.heap);
    // The blocks went with the heap; nothing may point into them afterwards.
    saver = Saver{};
}

void composeNextFrame(Saver& saver) { composeFrame(saver); }

int32_t changedFrameRects(Saver& saver, const ChangedRect** rects)
{
    return changedRects(saver.drawn, saver.canvas.width, saver.canvas.height, rects);
}

int32_t changedFrameRegion(Saver& saver, const ChangedRect** rects)
{
    return changedRegion(saver.drawn, saver.canvas.width, saver.canvas.height, rects);
}

void markWholeFrameChanged(Saver& saver) { markWholeCanvasChanged(saver.drawn); }

FrameView saverFrame(const Saver& saver)
{
    const Canvas& c = saver.canvas;
    return {c.framePixels, c.pitch, c.width, c.height, c.stretched, c.clientWidth, c.clientHeight};
}
