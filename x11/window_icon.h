// The window's icon: the art pipeline's win32/resources/zintra.ico as ARGB pixels,
// row by row from the top, written into a table by the build (zintra-icon-table).
#pragma once
#include <cstdint>

extern const uint32_t windowIconWidth;
extern const uint32_t windowIconHeight;
extern const uint32_t windowIconPixels[];  // 0xAARRGGBB, width times height of them
