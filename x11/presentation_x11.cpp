// Frames to the screen: the window-sized image in the visual's format, put through
// MIT-SHM where the server offers it and XPutImage where it does not.
#include "x11/presentation_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "present/clip_order.h"
#include "x11/colormap_x11.h"
#include "present/pixel_conversion.h"
#include "x11/window_x11.h"

namespace {

struct Presentation {
    XImage* image;
    GC gc;
    bool shared;
    bool paletteCells;  // 8-bit PseudoColor through our own colormap
    XShmSegmentInfo segment;
    PixelLayout layout;
    uint32_t table[256];
    bool clipped;  // the GC holds a clip list
    // One area's rectangles of a tick, as converted, in window coordinates.
    ChangedRect sent[maxRegionRects];
    XRectangle clip[maxRegionRects];
};

Presentation presentation;

bool attachFailed;

int noteAttachFailure(Display*, XErrorEvent*)
{
    attachFailed = true;
    return 0;
}

// A shared image, or null when the server has no MIT-SHM or cannot attach (a remote
// display, or no segment to be had).
XImage* createSharedImage(Display* display)
{
    if (!XShmQueryExtension(display))
        return nullptr;
    XShmSegmentInfo& segment = presentation.segment;
    XImage* image = XShmCreateImage(display, hackWindow.visual, unsigned(hackWindow.depth), ZPixmap, nullptr, &segment,
                                    unsigned(hackWindow.width), unsigned(hackWindow.height));
    if (!image)
        return nullptr;
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    attachFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteAttachFailure);
    XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    // Marked for removal now: it goes once both sides have detached, however we end.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (attachFailed) {
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

XImage* createPlainImage(Display* display)
{
    XImage* image = XCreateImage(display, hackWindow.visual, unsigned(hackWindow.depth), ZPixmap, 0, nullptr,
                                 unsigned(hackWindow.width), unsigned(hackWindow.height), 32, 0);
    if (!image)
        return nullptr;
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(image->height)));
    if (!image->data) {
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

void unsupportedVisual(std::string& message)
{
    static const char* const classNames[] = {"StaticGray",  "GrayScale", "StaticColor",
                                             "PseudoColor", "TrueColor", "DirectColor"};
    const int visualClass = hackWindow.visual->c_class;
    const char* className = visualClass >= 0 && visualClass <= 5 ? classNames[visualClass] : "of no known class";
    char text[240];
    std::snprintf(text, sizeof text,
                  "the window's visual is %d-bit %s; zintra draws on TrueColor visuals of 15 to 32 bits (2, 3 or 4 "
                  "bytes a pixel) and on 8-bit PseudoColor ones",
                  hackWindow.depth, className);
    message = text;
}

// From 15 bits (five a component) up to 32; the masks say where each component goes.
bool isTrueColorWeDraw() { return hackWindow.visual->c_class == TrueColor && hackWindow.depth >= 15; }

bool isPseudoColorWeDraw() { return hackWindow.visual->c_class == PseudoColor && hackWindow.depth == 8; }

// How the image's pixels show the palette's 256 colours: the table and layout, and for
// PseudoColor the colormap that holds the palette.
int choosePixels(const XImage* image, const uint8_t palette[256][3], std::string& message)
{
    if (isPseudoColorWeDraw()) {
        if (image->bits_per_pixel != 8) {
            unsupportedVisual(message);
            return 0;
        }
        presentation.layout = {1, 0, 0, 0, 0, 0};
        buildIndexPixelTable(presentation.table);
        presentation.paletteCells = usePaletteColormap(palette, message) != 0;
        return presentation.paletteCells;
    }
    const uint32_t rgb = uint32_t(image->red_mask | image->green_mask | image->blue_mask);
    // A 32-bit visual's other bits are its alpha: all set, or a compositor shows nothing.
    const uint32_t opaque = hackWindow.depth == 32 ? ~rgb : 0;
    presentation.layout = {image->bits_per_pixel / 8, image->byte_order == MSBFirst, uint32_t(image->red_mask),
                           uint32_t(image->green_mask), uint32_t(image->blue_mask), opaque};
    if (image->bits_per_pixel % 8 != 0 || !buildPixelTable(palette, presentation.layout, presentation.table)) {
        unsupportedVisual(message);
        return 0;
    }
    return 1;
}

ImageView imageView()
{
    XImage* image = presentation.image;
    return {reinterpret_cast<uint8_t*>(image->data), image->bytes_per_line, image->width, image->height};
}

// Later puts and fills reach the whole window again.
void unclip()
{
    if (presentation.clipped) {
        XSetClipMask(hackWindow.display, presentation.gc, None);
        presentation.clipped = false;
    }
}

// Puts the image's rectangle at the same place of the window.
void putImageRect(int x, int y, unsigned w, unsigned h)
{
    Display* display = hackWindow.display;
    if (presentation.shared)
        XShmPutImage(display, hackWindow.window, presentation.gc, presentation.image, x, y, x, y, w, h, False);
    else
        XPutImage(display, hackWindow.window, presentation.gc, presentation.image, x, y, x, y, w, h);
}

}  // namespace

int createPresentation(std::string& message)
{
    presentation = Presentation{};
    Display* display = hackWindow.display;
    if (!isTrueColorWeDraw() && !isPseudoColorWeDraw()) {
        unsupportedVisual(message);
        return 0;
    }
    XImage* image = createSharedImage(display);
    presentation.shared = image != nullptr;
    if (!image)
        image = createPlainImage(display);
    if (!image) {
        message = "no memory for a " + std::to_string(hackWindow.width) + "x" + std::to_string(hackWindow.height) +
                  " image";
        return 0;
    }
    presentation.image = image;
    if (!choosePixels(image, saverPalette(), message)) {
        destroyPresentation();
        return 0;
    }
    presentation.gc = XCreateGC(display, hackWindow.window, 0, nullptr);
    return 1;
}

void destroyPresentation()
{
    Display* display = hackWindow.display;
    if (presentation.paletteCells)
        releasePaletteColormap();
    if (presentation.gc)
        XFreeGC(display, presentation.gc);
    if (presentation.image) {
        if (presentation.shared) {
            XShmDetach(display, &presentation.segment);
            XSync(display, False);
            shmdt(presentation.segment.shmaddr);
            presentation.image->data = nullptr;
        }
        XDestroyImage(presentation.image);  // frees a plain image's pixels too
    }
    presentation = Presentation{};
}

void presentRects(const Saver& saver, const ScreenRect& area, int32_t scale, const ChangedRect* rects, int count)
{
    Display* display = hackWindow.display;
    const FrameView frame = saverFrame(saver);
    const ImageView whole = imageView();
    // The area's own part of the window's image. Enlarged, it is as wide as the blocks
    // reach, and every rectangle is cut back to the area before it is written.
    ImageView image = whole;
    image.data += size_t(area.y) * size_t(whole.stride) + size_t(area.x) * size_t(presentation.layout.bytesPerPixel);
    image.width = frame.stretched ? area.width : frame.width * scale;
    image.height = frame.stretched ? area.height : frame.height * scale;
    ChangedRect* sent = presentation.sent;
    int32_t sentCount = 0;
    for (int i = 0; i < count && sentCount < maxRegionRects; ++i) {
        ChangedRect r = imageRectForFrameRect(rects[i], frame, image);
        r.right = std::min(r.right, area.width);
        r.bottom = std::min(r.bottom, area.height);
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        convertRect(r, frame, presentation.table, presentation.layout, image);
        sent[sentCount++] = ChangedRect{area.x + r.left, area.y + r.top, area.x + r.right, area.y + r.bottom};
    }
    if (sentCount == 0)
        return;
    // A few rectangles go one request each. Many go as one request for the box around
    // them, clipped to them: the server copies only their pixels and reads one request.
    ChangedRect box = sent[0];
    if (sentCount <= 4) {
        unclip();
    } else {
        XRectangle* clip = presentation.clip;
        for (int32_t i = 0; i < sentCount; ++i) {
            const ChangedRect& r = sent[i];
            clip[i] = XRectangle{short(r.left), short(r.top), static_cast<unsigned short>(r.right - r.left),
                                 static_cast<unsigned short>(r.bottom - r.top)};
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
        XSetClipRectangles(display, presentation.gc, 0, 0, clip, sentCount,
                           bandedFromTop(sent, sentCount) ? YXBanded : Unsorted);
        presentation.clipped = true;
        sent = &box;
        sentCount = 1;
    }
    for (int32_t i = 0; i < sentCount; ++i) {
        const int x = sent[i].left, y = sent[i].top;
        const unsigned w = unsigned(sent[i].right - sent[i].left), h = unsigned(sent[i].bottom - sent[i].top);
        putImageRect(x, y, w, h);
    }
}

void presentWholeFrame(const Saver& saver, const ScreenRect& area, int32_t scale)
{
    const FrameView frame = saverFrame(saver);
    const ChangedRect whole = {0, 0, frame.width, frame.height};
    presentRects(saver, area, scale, &whole, 1);
}

void presentOverlay(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y,
                    int32_t block)
{
    const ImageView whole = imageView();
    if (x < 0 || y < 0 || x >= whole.width || y >= whole.height || block < 1)
        return;
    const FrameView overlay = {pixels, pitch, width, height, 0, width, height};
    ImageView image = whole;
    image.data += size_t(y) * size_t(whole.stride) + size_t(x) * size_t(presentation.layout.bytesPerPixel);
    image.width = width * block;
    image.height = height * block;
    const ChangedRect r = {0, 0, std::min(image.width, whole.width - x), std::min(image.height, whole.height - y)};
    convertRect(r, overlay, presentation.table, presentation.layout, image);
    unclip();
    const unsigned w = unsigned(r.right), h = unsigned(r.bottom);
    putImageRect(x, y, w, h);
}

void presentBlackAround(const ScreenRect& outer, const ScreenRect& inner)
{
    const ScreenRect strips[4] = {
        {outer.x, outer.y, outer.width, inner.y - outer.y},
        {outer.x, inner.y + inner.height, outer.width, outer.y + outer.height - inner.y - inner.height},
        {outer.x, inner.y, inner.x - outer.x, inner.height},
        {inner.x + inner.width, inner.y, outer.x + outer.width - inner.x - inner.width, inner.height},
    };
    Display* display = hackWindow.display;
    unclip();
    // Entry 255 is black in every palette.
    XSetForeground(display, presentation.gc, presentation.table[255]);
    for (const ScreenRect& r : strips)
        if (r.width > 0 && r.height > 0)
            XFillRectangle(display, hackWindow.window, presentation.gc, r.x, r.y, unsigned(r.width),
                           unsigned(r.height));
}

void finishFrame() { XSync(hackWindow.display, False); }
