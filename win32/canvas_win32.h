// Where the canvas meets GDI: the palette object, the bitmap description, and the
// presentation of each tick and of each paint.
#pragma once
#include <windows.h>

// The platform's half of the canvas, once its blocks exist: the logical palette and
// the bitmap description completed by the device.
void createCanvas(HWND window);
// Deletes the logical palette, first taking it out of the window's device context.
void releaseCanvas(HWND window);
// One tick: composes the frame and presents it.
void renderFrame(HWND window);
// The tick's presentation: one to one, the rectangles that changed since the last
// tick; stretched, the whole canvas. Returns false when a blit failed.
bool presentFrame(HDC deviceContext);
// The whole frame, for a window that has lost what it showed.
void presentWholeFrame(HDC deviceContext);
// WM_PAINT: the whole frame once a tick has made one, else only the validation.
void paintWindow(HWND window);
