// --fps: the frame rate over the last second, and its text drawn in palette indices
// from a tiny built-in font, for the front end to show through its own conversion.
#pragma once
#include <cstdint>

struct FrameRateMeter {
    int64_t windowStartNs = -1;  // -1: no frame yet
    int32_t framesInWindow = 0;
    int32_t tenths = 0;  // frames a second times ten, as last measured
};

// Counts a frame shown at now; about once a second the rate is measured again.
// Returns true when tenths changed.
bool noteFrame(FrameRateMeter& meter, int64_t nowNs);

// The text "FPS: 59.9" in glyphs of 3 by 5 cells, one cell apart, with a cell of
// margin around: 9 characters.
constexpr int32_t frameRateTextWidth = 1 + 9 * 4;
constexpr int32_t frameRateTextHeight = 7;

// Draws the text for tenths (shown up to 999.9) into a frameRateTextWidth by
// frameRateTextHeight picture of indices, ink on paper.
void drawFrameRateText(int32_t tenths, uint8_t ink, uint8_t paper, uint8_t* pixels, int32_t pitch);

// The palette's brightest entry, for the ink.
uint8_t brightestEntry(const uint8_t palette[256][3]);
