// Where zintra's saver instances go on a window over several monitors, and the scale
// they are drawn at: portable, so it is tested natively.
#pragma once
#include <cstdint>
#include <string>

struct ScreenArea {
    int32_t x;  // in the coordinates of whatever holds it: the root, or the window
    int32_t y;
    int32_t width;
    int32_t height;
};

// The most instances one window runs.
constexpr int maxScreenAreas = 16;

// The monitors (root coordinates, the primary first) that lie wholly inside a window at
// (windowX, windowY) of the given size, in window coordinates and their order. With one
// such monitor or none, the answer is one area over the whole window, as a single saver
// has. Returns how many areas there are.
int placeScreenAreas(const ScreenArea* monitors, int count, int32_t windowX, int32_t windowY, int32_t windowWidth,
                     int32_t windowHeight, ScreenArea* areas);
// The Xft.dpi value of an X resource string (as XResourceManagerString gives it), or 0
// when it holds none that reads as a whole number of dots an inch.
uint32_t dpiFromResources(const char* resources);
