// The portable creation sequence every front end runs: seed, heap, size rule, palette
// record, frame, sheet, actors, background.
#include "engine/saver_setup.h"

#include "assets/picture_sheet.h"
#include "engine/actors.h"
#include "engine/canvas.h"
#include "engine/changed_area.h"
#include "engine/random_source.h"
#include "engine/scratch_heap.h"

int setUpSaver(uint32_t seed, int32_t clientWidth, int32_t clientHeight)
{
    seedRandom(seed);
    (void)createScratchHeap();  // a failure shows as a missing block below
    sizeCanvasForClient(clientWidth, clientHeight);
    resetChangedAreas();
    // Every tick relies on every buffer, so a missing one fails the creation rather
    // than the first frame.
    const int ok = buildPaletteRecord() && allocFrameBlock() && unpackSheet() && initActors() && paintBackground();
    if (!ok) {
        tearDownSaver();
        return 0;
    }
    fillFrameHeader(canvas.frameBlock);
    fillColourTable();
    return 1;
}

void tearDownSaver()
{
    destroyScratchHeap();
    // The blocks went with the heap; nothing may point into them afterwards.
    canvas = Canvas{};
    pictureSheet = nullptr;
    actors = nullptr;
    resetChangedAreas();
}
