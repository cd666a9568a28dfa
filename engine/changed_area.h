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

// Forgets what was drawn; the next tick's answer is the whole canvas.
void resetChangedAreas();
// The next tick's answer is the whole canvas (the screen lost what it showed).
void markWholeFrameChanged();
// This tick starts: what was drawn so far becomes last tick's.
void startTickAreas();
// This rectangle of the frame was drawn this tick.
void noteDrawnBox(const ChangedRect& box);
// The sheet cell of band row bandRow and column was drawn at (px, py) this tick: only
// the box around its drawn pixels changed.
void noteDrawnShape(int32_t bandRow, int32_t column, int32_t px, int32_t py);
// Last tick's cells together with this tick's, merged where they overlap or nearly
// touch; valid until the next tick starts. Returns how many rectangles there are.
int32_t changedRects(const ChangedRect** rects);
