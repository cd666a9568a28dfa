// Where the canvas meets GDI: the palette object, the bitmap description, the blit.
#pragma once
#include <windows.h>

// The platform's half of the canvas, once its blocks exist: the logical palette and
// the bitmap description completed by the device.
void createCanvas(HWND window);
// Deletes the logical palette, first taking it out of the window's device context.
void releaseCanvas(HWND window);
void renderFrame(HWND window);
void presentFrame(HDC deviceContext);
