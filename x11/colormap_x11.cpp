// The private colormap of an 8-bit PseudoColor window: cell i holds palette entry i,
// so the frame's indices are the window's pixels.
#include "x11/colormap_x11.h"

#include <X11/Xlib.h>

#include "x11/window_x11.h"

namespace {

struct PaletteColormap {
    Colormap own;       // None when not in use
    Colormap previous;  // the window's own, given back at the end
};

PaletteColormap paletteColormap;

}  // namespace

int usePaletteColormap(const uint8_t palette[256][3], std::string& message)
{
    paletteColormap = PaletteColormap{};
    Display* display = hackWindow.display;
    if (hackWindow.visual->map_entries < 256) {
        message = "the window's PseudoColor visual has " + std::to_string(hackWindow.visual->map_entries) +
                  " colour cells; the saver's palette needs 256";
        return 0;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, hackWindow.window, &attributes)) {
        message = "the window went away";
        return 0;
    }
    const Colormap own = XCreateColormap(display, hackWindow.window, hackWindow.visual, AllocAll);
    XColor cells[256];
    for (int i = 0; i < 256; ++i) {
        cells[i].pixel = (unsigned long)i;
        // 8 bits to X's 16: 0xAB becomes 0xABAB.
        cells[i].red = uint16_t(palette[i][0] * 257);
        cells[i].green = uint16_t(palette[i][1] * 257);
        cells[i].blue = uint16_t(palette[i][2] * 257);
        cells[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, own, cells, 256);
    XSetWindowColormap(display, hackWindow.window, own);
    if (!hackWindow.own)
        XInstallColormap(display, own);
    paletteColormap = {own, attributes.colormap};
    return 1;
}

void releasePaletteColormap()
{
    if (paletteColormap.own == None)
        return;
    Display* display = hackWindow.display;
    if (!hackWindow.gone && paletteColormap.previous != None)
        XSetWindowColormap(display, hackWindow.window, paletteColormap.previous);
    // Freed, it is uninstalled too, and the server puts the default colormap back.
    XFreeColormap(display, paletteColormap.own);
    paletteColormap = PaletteColormap{};
}
