// The private colormap of an 8-bit PseudoColor window: cell i holds palette entry i,
// so the frame's indices are the window's pixels.
#include "x11/colormap_x11.h"

int usePaletteColormap(const HackWindow& window, PaletteColormap& colormap, const uint8_t palette[256][3],
                       std::string& message)
{
    colormap = PaletteColormap{};
    Display* display = window.display;
    if (window.visual->map_entries < 256) {
        message = "the window's PseudoColor visual has " + std::to_string(window.visual->map_entries) +
                  " colour cells; the saver's palette needs 256";
        return 0;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window.window, &attributes)) {
        message = "the window went away";
        return 0;
    }
    const Colormap own = XCreateColormap(display, window.window, window.visual, AllocAll);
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
    XSetWindowColormap(display, window.window, own);
    if (!window.own)
        XInstallColormap(display, own);
    colormap = {own, attributes.colormap};
    return 1;
}

void releasePaletteColormap(const HackWindow& window, PaletteColormap& colormap)
{
    if (colormap.own == None)
        return;
    Display* display = window.display;
    if (!window.gone && colormap.previous != None)
        XSetWindowColormap(display, window.window, colormap.previous);
    // Freed, it is uninstalled too, and the server puts the default colormap back.
    XFreeColormap(display, colormap.own);
    colormap = PaletteColormap{};
}
