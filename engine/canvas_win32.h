// Where the canvas meets GDI: sizing from the window, palette, bitmap header, blit.
#pragma once
#include <windows.h>

void sizeCanvas(HWND window);
// Returns 0 when a block could not be had; the device is then not touched.
int createCanvas(HWND window);
void renderFrame(HWND window);
void presentFrame(HDC deviceContext);
