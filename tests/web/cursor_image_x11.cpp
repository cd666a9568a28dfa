// The X server's current cursor image, as XFixes reports it: prints its size and how
// many of its pixels are not fully transparent (0 for a hidden cursor).
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cursor-image: no display\n");
        return 2;
    }
    int event = 0, error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) {
        std::fprintf(stderr, "cursor-image: no XFixes\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "cursor-image: no cursor image\n");
        return 2;
    }
    long shown = 0;
    for (long i = 0; i < long(image->width) * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xFF) ++shown;
    std::printf("%ux%u %ld\n", unsigned(image->width), unsigned(image->height), shown);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
