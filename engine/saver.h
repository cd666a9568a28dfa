// The contract between the engine and any front end. A front end makes a saver instance
// for a client size, a seed and settings, composes one frame a tick, hands the screen
// the changed rectangles of the frame view through the palette, and releases it. The
// instance is a plain record that the front end keeps; nothing else in the engine
// changes while a saver runs, so instances side by side are independent.
//
//     PictureSheet sheet = {};            // once, shared read only by every instance
//     Saver saver = {};
//     if (unpackSheet(sheet) && makeSaver(saver, sheet, settings, seed, width, height))
//         for (each tick) {
//             composeNextFrame(saver);
//             const ChangedRect* rects;
//             int32_t count = changedFrame(saver, ChangedShape::mergedBoxes, &rects);
//             ... show rects of saverFrame(saver) through saverPalette() ...
//         }
//     releaseSaver(saver);
//     releaseSheet(sheet);
//
// A front end reads what this part declares: the frame view, the palette, the changed
// rectangles and their limit (maxRegionRects, beside ChangedRect). The record's members
// below are not part of it.
#pragma once
#include <cstdint>

#include "engine/changed_rect.h"
#include "engine/picture_sheet.h"
#include "settings/settings.h"
// For the record's members only.
#include "engine/canvas.h"
#include "engine/drawn_cells.h"
#include "engine/random_source.h"
#include "engine/scratch_heap.h"

struct Actor;
struct Saver;

// A read-only look at the frame: palette indices, rows pitch bytes apart.
struct FrameView {
    const uint8_t* pixels;
    int32_t pitch;
    int32_t width;
    int32_t height;
    int32_t stretched;  // the canvas is 640 by 480 and the client smaller on a side
    int32_t clientWidth;
    int32_t clientHeight;
};

// Red, green and blue for each index of a frame.
using SaverPalette = uint8_t[256][3];

// How a front end wants the changed pixels.
enum class ChangedShape {
    // A few boxes, merged where cells overlap or nearly touch: a little more than
    // changed, for a front end that pays for each rectangle it sends.
    mergedBoxes,
    // Exactly the pixels the cells drew this tick and the last, as bands of rectangles
    // from the top (many more of them), for a front end that sends a whole list at the
    // cost of one rectangle; the merged boxes when the bands would not fit.
    exactRegion,
};

// Builds every buffer of an instance for a client area. False, with everything it
// took released, when a block could not be had or the canvas would be too large.
bool makeSaver(Saver& saver, const PictureSheet& sheet, const Settings& settings, uint32_t seed, int32_t clientWidth,
               int32_t clientHeight);
// Releases everything makeSaver took; harmless on a released or never made instance.
void releaseSaver(Saver& saver);
// Steps every actor and draws the next frame. Allocates nothing.
void composeNextFrame(Saver& saver);
// What changed since the last frame the screen was given, as at most maxRegionRects
// rectangles of the frame in the shape asked for; the whole frame after makeSaver and
// markWholeFrameChanged. Ask once a frame; the answer is valid until the next frame.
int32_t changedFrame(Saver& saver, ChangedShape shape, const ChangedRect** rects);
// The screen lost what it showed: the next answer is the whole frame.
void markWholeFrameChanged(Saver& saver);
FrameView saverFrame(const Saver& saver);
// The one palette of every instance and every frame, made from the stored table with
// entry 255 black; a constant of the process.
const SaverPalette& saverPalette();

// One running saver. The record is here only so that a front end can hold instances;
// a front end reads and writes none of its members. Tools, tests and benchmarks that
// look inside include engine/saver_internals.h, which says they do.
struct Saver {
    struct Internals {
        Settings settings;         // what this instance runs with
        const uint8_t* sheet;      // the shared sheet's pixels, never written
        const CellShape* shapes;   // what each of its cells draws
        ScratchHeap heap;          // the frame, the background and the actors come from it
        Canvas canvas;             // size rule, frame and background
        Actor* actors;             // settings.pictureCount of them
        int32_t enabledKindCount;  // of settings' twelve kinds
        RandomSource random;       // this instance's own stream
        DrawnCells drawn;          // the cells the last two ticks drew
    } internals;
};
