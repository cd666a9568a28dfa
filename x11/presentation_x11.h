// Frames to the screen: the window-sized image in the visual's format, put through
// MIT-SHM where the server offers it and XPutImage where it does not.
#pragma once
#include <string>

#include "engine/saver.h"
#include "engine/screen_layout.h"

// Makes the image for hackWindow's size and visual, with the savers' palette in the
// visual's pixels: TrueColor of 15 to 32 bits through the visual's masks, or 8-bit
// PseudoColor through a colormap of the palette. Returns 0 with message for any other
// visual, or when no memory could be had.
int createPresentation(std::string& message);
void destroyPresentation();
// Converts and puts the frame rectangles (canvas coordinates) of a saver shown in area
// of the window, each canvas pixel a scale by scale block (a stretched canvas fills the
// area instead); nothing outside the area is written.
void presentRects(const Saver& saver, const ScreenRect& area, int32_t scale, const ChangedRect* rects, int count);
void presentWholeFrame(const Saver& saver, const ScreenRect& area, int32_t scale);
// Fills the part of outer outside inner (window coordinates) with the palette's black.
void presentBlackAround(const ScreenRect& outer, const ScreenRect& inner);
// Waits until the server has every rectangle put since the last call, so the next frame
// may be written into shared memory.
void finishFrame();
