// Frames to the screen: the window-sized image in the visual's format, put through
// MIT-SHM where the server offers it and XPutImage where it does not.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <string>

#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "present/pixel_conversion.h"
#include "x11/colormap_x11.h"
#include "x11/window_x11.h"

struct Presentation {
    XImage* image;
    GC gc;
    bool shared;
    XShmSegmentInfo segment;
    PixelLayout layout;
    uint32_t table[256];
    PaletteColormap colormap;  // 8-bit PseudoColor: the palette in our own colormap
    bool clipped;              // the GC holds a clip list
    // One area's rectangles of a tick, as converted, in window coordinates.
    ChangedRect sent[maxRegionRects];
    XRectangle clip[maxRegionRects];
};

// Makes the image for the window's size and visual, with the savers' palette in the
// visual's pixels: TrueColor of 15 to 32 bits through the visual's masks, or 8-bit
// PseudoColor through a colormap of the palette. Returns 0 with message for any other
// visual, or when no memory could be had.
int createPresentation(HackWindow& window, Presentation& presentation, std::string& message);
void destroyPresentation(const HackWindow& window, Presentation& presentation);
// Converts and puts the frame rectangles (canvas coordinates) of a saver shown in area
// of the window, each canvas pixel a scale by scale block (a stretched canvas fills the
// area instead); nothing outside the area is written.
void presentRects(const HackWindow& window, Presentation& presentation, const Saver& saver, const ScreenRect& area,
                  int32_t scale, const ChangedRect* rects, int count);
void presentWholeFrame(const HackWindow& window, Presentation& presentation, const Saver& saver,
                       const ScreenRect& area, int32_t scale);
// Converts and puts a small picture of the palette's indices (the frame rate's text) at
// window position (x, y), each of its pixels a block by block square, cut to the window.
void presentOverlay(const HackWindow& window, Presentation& presentation, const uint8_t* pixels, int32_t pitch,
                    int32_t width, int32_t height, int32_t x, int32_t y, int32_t block);
// Fills the part of outer outside inner (window coordinates) with the palette's black.
void presentBlackAround(const HackWindow& window, Presentation& presentation, const ScreenRect& outer,
                        const ScreenRect& inner);
// Waits until the server has every rectangle put since the last call, so the next frame
// may be written into shared memory.
void finishFrame(const HackWindow& window);
