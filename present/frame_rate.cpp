// --fps: the frame rate over the last second, and its text drawn in palette indices
// from a tiny built-in font, for the front end to show through its own conversion.
#include "present/frame_rate.h"

#include <cstring>

namespace {

// The length of a measuring window and the scale of its rate, in the clock's nanoseconds.
constexpr int64_t secondNs = 1000000000;

// Each glyph five rows of three bits, the leftmost the highest.
struct Glyph {
    char c;
    uint8_t rows[5];
};
// The blank has to stay last, because glyphFor falls back on the last entry.
const Glyph glyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'F', {7, 4, 6, 4, 4}}, {'P', {7, 5, 7, 4, 4}}, {'S', {7, 4, 7, 1, 7}}, {' ', {0, 0, 0, 0, 0}},
};

const Glyph& glyphFor(char c)
{
    for (const Glyph& g : glyphs)
        if (g.c == c)
            return g;
    return glyphs[sizeof glyphs / sizeof glyphs[0] - 1];
}

}  // namespace

bool noteFrame(FrameRateMeter& meter, int64_t nowNs)
{
    // The first frame only opens the window and isn't counted, so the count is of the intervals
    // between frames.
    if (meter.windowStartNs < 0) {
        meter.windowStartNs = nowNs;
        meter.framesInWindow = 0;
        return false;
    }
    ++meter.framesInWindow;
    const int64_t elapsed = nowNs - meter.windowStartNs;
    if (elapsed < secondNs)
        return false;
    // Rounded to nearest by adding half the divisor: 60 frames in 1.001 s give 599, shown as 59.9.
    // The product needs 64 bits, since one frame already makes it 10,000,000,000.
    const int32_t tenths = int32_t((int64_t(meter.framesInWindow) * 10 * secondNs + elapsed / 2) / elapsed);
    meter.windowStartNs = nowNs;
    meter.framesInWindow = 0;
    const bool changed = tenths != meter.tenths;
    meter.tenths = tenths;
    return changed;
}

void drawFrameRateText(int32_t tenths, uint8_t ink, uint8_t paper, uint8_t* pixels, int32_t pitch)
{
    if (tenths < 0)
        tenths = 0;
    if (tenths > 9999)
        tenths = 9999;
    // The last digit goes where the literal's terminator stands, so this is nine characters to
    // draw. For 599, places 5 to 8 become "59.9" and place 4 stays blank.
    char text[10] = "FPS:    ";
    // Right-aligned "999.9" in the last five places.
    text[8] = char('0' + tenths % 10);
    text[7] = '.';
    int32_t whole = tenths / 10, at = 6;
    // The body runs once even for zero, so 5 tenths read "0.5" and not ".5".
    do {
        text[at--] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0 && at >= 4);
    for (int32_t y = 0; y < frameRateTextHeight; ++y)
        std::memset(pixels + size_t(y) * size_t(pitch), paper, size_t(frameRateTextWidth));
    for (int32_t i = 0; i < 9; ++i) {
        const Glyph& g = glyphFor(text[i]);
        // Character i starts at column 1 + 4i, so the last covers columns 33 to 35 and leaves
        // column 36 as margin.
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t column = 0; column < 3; ++column)
                if (g.rows[row] & (4 >> column))
                    pixels[size_t(1 + row) * size_t(pitch) + size_t(1 + i * 4 + column)] = ink;
    }
}

uint8_t brightestEntry(const uint8_t palette[256][3])
{
    int best = 0, bestSum = -1;
    for (int i = 0; i < 256; ++i) {
        const int sum = palette[i][0] + palette[i][1] + palette[i][2];
        // Strictly greater, so the lowest index wins a tie; starting from -1 lets an all-black
        // palette give entry 0.
        if (sum > bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    return uint8_t(best);
}
