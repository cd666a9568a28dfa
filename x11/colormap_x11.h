// The private colormap of an 8-bit PseudoColor window: cell i holds palette entry i,
// so the frame's indices are the window's pixels.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "x11/window_x11.h"

struct PaletteColormap {
    Colormap own;       // None when not in use
    Colormap previous;  // the window's own, given back at the end
};

// Makes the colormap for the window's visual and sets it on the window. A window not
// our own (the root, XScreenSaver's) has no window manager to install it, so it is
// installed here. Returns 0 with message when the visual has fewer than 256 cells.
int usePaletteColormap(const HackWindow& window, PaletteColormap& colormap, const uint8_t palette[256][3],
                       std::string& message);
// Gives the window its colormap back and frees ours.
void releasePaletteColormap(const HackWindow& window, PaletteColormap& colormap);
