// The engine's contract with the front ends: an instance made, stepped and released.
#include "engine/saver.h"

#include "assets/palette_table.h"
#include "engine/actors.h"

bool makeSaver(Saver& saver, const PictureSheet& sheet, const Settings& settings, uint32_t seed, int32_t clientWidth,
               int32_t clientHeight)
{
    saver = Saver{};
    Saver::Internals& s = saver.internals;
    s.settings = settings;
    s.sheet = sheet.pixels;
    s.shapes = sheet.shapes;
    seedRandom(s.random, seed);
    (void)createScratchHeap(s.heap);  // a failure shows as a missing block below
    sizeCanvasForClient(s.canvas, clientWidth, clientHeight);
    resetDrawnCells(s.drawn);
    // Every tick relies on every buffer, so a missing one fails the creation rather
    // than the first frame.
    const bool ok = s.sheet && s.shapes && allocFrame(s.canvas, s.heap) && initActors(saver) &&
                    paintBackground(s.canvas, s.heap, s.sheet, s.settings.showLogo);
    if (!ok) {
        releaseSaver(saver);
        return false;
    }
    return true;
}

void releaseSaver(Saver& saver)
{
    destroyScratchHeap(saver.internals.heap);
    // The blocks went with the heap; nothing may point into them afterwards.
    saver = Saver{};
}

void composeNextFrame(Saver& saver) { composeFrame(saver); }

int32_t changedFrame(Saver& saver, ChangedShape shape, const ChangedRect** rects)
{
    Saver::Internals& s = saver.internals;
    if (shape == ChangedShape::exactRegion)
        return changedRegion(s.drawn, s.canvas.width, s.canvas.height, rects);
    return changedRects(s.drawn, s.canvas.width, s.canvas.height, rects);
}

void markWholeFrameChanged(Saver& saver) { markWholeCanvasChanged(saver.internals.drawn); }

FrameView saverFrame(const Saver& saver)
{
    const Canvas& c = saver.internals.canvas;
    return {c.framePixels, c.pitch, c.width, c.height, c.stretched, c.clientWidth, c.clientHeight};
}

const SaverPalette& saverPalette()
{
    // Made on first use and never written afterwards.
    static const struct Table {
        SaverPalette rows;
    } table = [] {
        Table t = {};
        paletteFromTable(paletteTable, t.rows);
        return t;
    }();
    return table.rows;
}
