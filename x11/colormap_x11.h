// The private colormap of an 8-bit PseudoColor window: cell i holds palette entry i,
// so the frame's indices are the window's pixels.
#pragma once
#include <cstdint>
#include <string>

// Makes the colormap for hackWindow's visual and sets it on the window. A window not
// our own (the root, XScreenSaver's) has no window manager to install it, so it is
// installed here. Returns 0 with message when the visual has fewer than 256 cells.
int usePaletteColormap(const uint8_t palette[256][3], std::string& message);
// Gives the window its colormap back and frees ours.
void releasePaletteColormap();
