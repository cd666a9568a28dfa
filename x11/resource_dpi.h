// The DPI an X server's resources ask for: portable, so it is tested natively.
#pragma once
#include <cstdint>

// The Xft.dpi value of an X resource string (as XResourceManagerString gives it), or 0
// when it holds none that reads as a whole number of dots an inch.
uint32_t dpiFromResources(const char* resources);
