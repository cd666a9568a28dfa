// Which parts of the frame changed since the last tick, as a few rectangles, so a
// front end hands the screen only those.
#pragma once
#include <cstdint>

// Right and bottom are exclusive.
struct ChangedRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Twenty pictures, each drawn with three afterimages.
constexpr int32_t maxDrawnCells = 80;
// Rectangles closer than this are sent as one: a call costs more than a few pixels.
constexpr int32_t changedRectMergeGap = 16;

struct DrawnCells {
    ChangedRect cells[maxDrawnCells];
    int32_t count;
    bool overflowed;  // more cells than room: treat the whole canvas as drawn
};

// One instance's record of what it drew this tick and the last.
struct ChangedArea {
    DrawnCells drawn[2];
    int32_t current;  // which of drawn is this tick's
    bool wholeFrame;  // the next answer is the whole canvas
    ChangedRect merged[2 * maxDrawnCells];
    int32_t mergedCount;
};

// Forgets what was drawn; the next tick's answer is the whole canvas.
void resetChangedAreas(ChangedArea& area);
// The next tick's answer is the whole canvas (the screen lost what it showed).
void markWholeFrameChanged(ChangedArea& area);
// This tick starts: what was drawn so far becomes last tick's.
void startTickAreas(ChangedArea& area);
// This rectangle of the frame was drawn this tick.
void noteDrawnBox(ChangedArea& area, const ChangedRect& box);
// The sheet cell of band row bandRow and column was drawn at (px, py) this tick: only
// the box around its drawn pixels changed.
void noteDrawnShape(ChangedArea& area, int32_t bandRow, int32_t column, int32_t px, int32_t py);
// Last tick's cells together with this tick's, merged where they overlap or nearly
// touch, or the whole width by height canvas; valid until the next tick starts.
// Returns how many rectangles there are.
int32_t changedRects(ChangedArea& area, int32_t width, int32_t height, const ChangedRect** rects);
