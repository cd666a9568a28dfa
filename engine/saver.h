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
//             int32_t count = changedFrameRects(saver, &rects);
//             ... show rects of saverFrame(saver) through saver.palette ...
//         }
//     releaseSaver(saver);
//     releaseSheet(sheet);
#pragma once
#include <cstdint>

#include "engine/actors.h"
#include "engine/canvas.h"
#include "engine/drawn_cells.h"
#include "engine/picture_sheet.h"
#include "engine/random_source.h"
#include "engine/scratch_heap.h"
#include "settings/settings.h"

// One running saver: everything a tick reads or changes.
struct Saver {
    Settings settings;         // what this instance runs with
    const uint8_t* sheet;      // the shared sheet's pixels, never written
    ScratchHeap heap;          // the frame, the background and the actors come from it
    Canvas canvas;             // size rule, frame and background
    Actor* actors;             // settings.pictureCount of them
    int32_t enabledKindCount;  // of settings' twelve kinds
    RandomSource random;       // this instance's own stream
    DrawnCells drawn;          // the cells the last two ticks drew
    uint8_t palette[256][3];   // red, green, blue for each index of the frame
};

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

// Builds every buffer of an instance for a client area. False, with everything it
// took released, when a block could not be had or the canvas would be too large.
bool makeSaver(Saver& saver, const PictureSheet& sheet, const Settings& settings, uint32_t seed, int32_t clientWidth,
              int32_t clientHeight);
// Releases everything makeSaver took; harmless on a released or never made instance.
void releaseSaver(Saver& saver);
// Steps every actor and draws the next frame. Allocates nothing.
void composeNextFrame(Saver& saver);
// What changed since the last frame the screen was given, as rectangles of the frame;
// the whole frame after makeSaver and markWholeFrameChanged. Valid until the next frame.
int32_t changedFrameRects(Saver& saver, const ChangedRect** rects);
// The same as changedFrameRects, but exactly the pixels the cells drew this tick and
// the last: many more rectangles, in bands from the top, for a front end that sends a
// whole list at the cost of one rectangle. Ask one of the two each frame.
int32_t changedFrameRegion(Saver& saver, const ChangedRect** rects);
// The screen lost what it showed: the next answer is the whole frame.
void markWholeFrameChanged(Saver& saver);
FrameView saverFrame(const Saver& saver);
