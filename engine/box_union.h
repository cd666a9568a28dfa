// The union of a few boxes as rectangles that do not overlap, so a front end sends each
// changed pixel once and no unchanged one beside it.
#pragma once
#include <cstdint>

#include "engine/changed_rect.h"

// The most boxes one union takes.
constexpr int32_t maxUnionBoxes = 160;

// Room for the sort and the sweep, kept with the caller so a union allocates nothing.
struct BoxUnionScratch {
    ChangedRect byTop[maxUnionBoxes];
    int32_t edges[2 * maxUnionBoxes];
    int32_t active[maxUnionBoxes];  // indices into byTop, by left edge
};

// Rectangles written band by band from the top, as both unions write them: the bands
// so far, and the one just above the band being written.
struct BandWriter {
    ChangedRect* out;
    int32_t capacity;
    int32_t count;
    int32_t aboveStart;
    int32_t aboveCount;
};

// Adds columns [left, right) to the band of rows [top, bottom) written from out[start]
// on, left to right, joining its last rectangle where they touch; false when capacity is
// too few.
bool addToBand(BandWriter& writer, int32_t start, int32_t left, int32_t right, int32_t top, int32_t bottom);
// Ends the band written from out[start] on: right below a band of the same columns it
// extends that one instead.
void endBand(BandWriter& writer, int32_t start);

// Writes the union of count boxes (at most maxUnionBoxes; empty ones ignored) to out as
// bands from the top: every rectangle of a band has the band's top and bottom, a band's
// rectangles run left to right and are apart, and a band that would repeat the one just
// above it extends that one instead. Returns how many, or -1 when capacity is too few.
int32_t unionOfBoxes(const ChangedRect* boxes, int32_t count, BoxUnionScratch& scratch, ChangedRect* out,
                     int32_t capacity);
