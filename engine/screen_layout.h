// Where a window's saver instances go. A front end lists its monitors (rectangle and
// dots per inch) and its window; this rule, the same for every front end and the render
// tool, says which monitor gets an instance, its area, its scale, the client size its
// saver is made for and its seed.
//
//     ListedMonitor monitors[maxInstances];     // the primary first
//     int listed = ...the platform's list...;
//     InstancePlace places[maxInstances];
//     int count = layOutInstances(window, windowDpi, monitors, listed, seed, places);
//     for (int i = 0; i < count; ++i)
//         makeSaver(saver[i], sheet, settings, places[i].seed,
//                   places[i].clientWidth, places[i].clientHeight);
#pragma once
#include <cstdint>

// The most instances one window runs; monitors listed after these show nothing.
constexpr int maxInstances = 16;
// The dots per inch the pictures were drawn for.
constexpr uint32_t classicDpi = 96;
// One tick of the engine: every picture takes a step.
constexpr uint32_t tickPeriodMs = 16;

// A rectangle on the screen: the root's, the virtual screen's or a window's pixels.
struct ScreenRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct ListedMonitor {
    ScreenRect rect;  // in the coordinates the window is given in
    uint32_t dpi;
    bool primary;     // the system's primary monitor, placed first wherever it is listed
};

// How an instance's canvas fills an area it does not match.
enum class FitRule {
    // The Windows saver's: a 640 by 480 canvas made for a smaller client is stretched
    // over the whole area, whatever its shape.
    stretch,
    // Everywhere else: the scale drops until the whole canvas fits the area at it, so
    // the enlargement stays whole blocks; a canvas that fits at no scale keeps its shape
    // (the largest rectangle of it, centred, black around it), unless the area is within
    // a sixteenth of a side of that shape, which it then fills.
    keepShape,
};

struct InstancePlace {
    ScreenRect area;       // in window coordinates
    int32_t scale;         // each canvas pixel shows as a scale by scale block
    int32_t clientWidth;   // the size the instance's saver is made for: the area over
    int32_t clientHeight;  //   the scale, rounded up so the enlarged canvas covers it
    uint32_t seed;
    ScreenRect shown;      // where a stretched canvas shows inside area; area otherwise
    int32_t monitor;       // the listed monitor it stands on, -1 for the whole window
};

// Monitors must not move in lockstep, so each instance gets its own seed, spaced by the
// golden-ratio constant (wrapping at 32 bits) so that neighbouring indices start far
// apart. Instance 0, the primary's, keeps the run's seed: a single monitor shows exactly
// what a single saver shows.
inline uint32_t monitorSeed(uint32_t seed, int32_t instanceIndex)
{
    return seed + uint32_t(instanceIndex) * 0x9E3779B9u;
}

// From twice the classic DPI on, each canvas pixel shows as a block of whole device
// pixels, so the pictures keep about their size and stay crisp; below it (100 to 175 %)
// nothing is enlarged, since a block of one and a half pixels cannot be drawn without
// blurring.
inline int32_t scaleForDpi(uint32_t dpi)
{
    return dpi < 2 * classicDpi ? 1 : int32_t(dpi / classicDpi);
}

// The DPI that asks for a whole-number scale, for front ends told a scale, not a DPI.
inline uint32_t dpiForScale(int32_t scale)
{
    return scale < 1 ? classicDpi : uint32_t(scale) * classicDpi;
}

// Every monitor with an area that lies wholly inside the window gets an instance, the
// primary first, then in the listed order, at its own DPI's scale, up to maxInstances.
// When none does (a preview, a window over no listed monitor, a list that could not be
// had), one instance covers the whole window at windowDpi's scale. Returns how many
// places were written (at least 1).
int layOutInstances(const ScreenRect& window, uint32_t windowDpi, const ListedMonitor* monitors, int count,
                    uint32_t seed, InstancePlace* places, FitRule fit = FitRule::stretch);
// The smallest rectangle around every listed monitor with an area; empty without one.
ScreenRect boundingBoxOf(const ListedMonitor* monitors, int count);
// The part of area (same coordinates) that a canvasWidth by canvasHeight canvas shows in
// by keepShape's rule for a canvas that fits at no scale.
ScreenRect canvasShownArea(const ScreenRect& area, int32_t canvasWidth, int32_t canvasHeight);
