// Frames to the screen: the window-sized image in the visual's format, put through
// MIT-SHM where the server offers it and XPutImage where it does not.
#include "x11/presentation_x11.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "present/clip_order.h"

namespace {

// A shared image, or null when the server has no MIT-SHM or cannot attach (a remote
// display, or no segment to be had).
XImage* createSharedImage(HackWindow& window, XShmSegmentInfo& segment)
{
    Display* display = window.display;
    if (!XShmQueryExtension(display))
        return nullptr;
    XImage* image = XShmCreateImage(display, window.visual, unsigned(window.depth), ZPixmap, nullptr, &segment,
                                    unsigned(window.width), unsigned(window.height));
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
    // A refused attach (a remote server) is an answer here, not an error to print.
    window.quietErrors = true;
    window.failedRequest = false;
    XShmAttach(display, &segment);
    XSync(display, False);
    window.quietErrors = false;
    const bool attached = !window.failedRequest;
    // Marked for removal now: it goes once both sides have detached, however we end.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

XImage* createPlainImage(const HackWindow& window)
{
    XImage* image = XCreateImage(window.display, window.visual, unsigned(window.depth), ZPixmap, 0, nullptr,
                                 unsigned(window.width), unsigned(window.height), 32, 0);
    if (!image)
        return nullptr;
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(image->height)));
    if (!image->data) {
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

void unsupportedVisual(const HackWindow& window, std::string& message)
{
    static const char classNames[][12] = {"StaticGray",  "GrayScale", "StaticColor",
                                          "PseudoColor", "TrueColor", "DirectColor"};
    const int visualClass = window.visual->c_class;
    const char* className = visualClass >= 0 && visualClass <= 5 ? classNames[visualClass] : "of no known class";
    char text[240];
    std::snprintf(text, sizeof text,
                  "the window's visual is %d-bit %s; zintra draws on TrueColor visuals of 15 to 32 bits (2, 3 or 4 "
                  "bytes a pixel) and on 8-bit PseudoColor ones",
                  window.depth, className);
    message = text;
}

// From 15 bits (five a component) up to 32; the masks say where each component goes.
bool isTrueColorWeDraw(const HackWindow& window)
{
    return window.visual->c_class == TrueColor && window.depth >= 15;
}

bool isPseudoColorWeDraw(const HackWindow& window)
{
    return window.visual->c_class == PseudoColor && window.depth == 8;
}

// How the image's pixels show the palette's 256 colours: the table and layout, and for
// PseudoColor the colormap that holds the palette.
int choosePixels(const HackWindow& window, Presentation& presentation, const uint8_t palette[256][3],
                 std::string& message)
{
    const XImage* image = presentation.image;
    if (isPseudoColorWeDraw(window)) {
        if (image->bits_per_pixel != 8) {
            unsupportedVisual(window, message);
            return 0;
        }
        presentation.layout = {1, 0, 0, 0, 0, 0};
        buildIndexPixelTable(presentation.table);
        return usePaletteColormap(window, presentation.colormap, palette, message);
    }
    const uint32_t rgb = uint32_t(image->red_mask | image->green_mask | image->blue_mask);
    // A 32-bit visual's other bits are its alpha: all set, or a compositor shows nothing.
    const uint32_t opaque = window.depth == 32 ? ~rgb : 0;
    presentation.layout = {image->bits_per_pixel / 8, image->byte_order == MSBFirst, uint32_t(image->red_mask),
                           uint32_t(image->green_mask), uint32_t(image->blue_mask), opaque};
    if (image->bits_per_pixel % 8 != 0 || !buildPixelTable(palette, presentation.layout, presentation.table)) {
        unsupportedVisual(window, message);
        return 0;
    }
    return 1;
}

ImageView imageView(const Presentation& presentation)
{
    XImage* image = presentation.image;
    return {reinterpret_cast<uint8_t*>(image->data), image->bytes_per_line, image->width, image->height};
}

// Later puts and fills reach the whole window again.
void unclip(const HackWindow& window, Presentation& presentation)
{
    if (presentation.clipped) {
        XSetClipMask(window.display, presentation.gc, None);
        presentation.clipped = false;
    }
}

// Puts the image's rectangle at the same place of the window.
void putImageRect(const HackWindow& window, const Presentation& presentation, int x, int y, unsigned w, unsigned h)
{
    if (presentation.shared)
        XShmPutImage(window.display, window.window, presentation.gc, presentation.image, x, y, x, y, w, h, False);
    else
        XPutImage(window.display, window.window, presentation.gc, presentation.image, x, y, x, y, w, h);
}

}  // namespace

int createPresentation(HackWindow& window, Presentation& presentation, std::string& message)
{
    presentation = Presentation{};
    if (!isTrueColorWeDraw(window) && !isPseudoColorWeDraw(window)) {
        unsupportedVisual(window, message);
        return 0;
    }
    XImage* image = createSharedImage(window, presentation.segment);
    presentation.shared = image != nullptr;
    if (!image)
        image = createPlainImage(window);
    if (!image) {
        message = "no memory for a " + std::to_string(window.width) + "x" + std::to_string(window.height) + " image";
        return 0;
    }
    presentation.image = image;
    if (!choosePixels(window, presentation, saverPalette(), message)) {
        destroyPresentation(window, presentation);
        return 0;
    }
    presentation.gc = XCreateGC(window.display, window.window, 0, nullptr);
    return 1;
}

void destroyPresentation(const HackWindow& window, Presentation& presentation)
{
    Display* display = window.display;
    releasePaletteColormap(window, presentation.colormap);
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

void presentRects(const HackWindow& window, Presentation& presentation, const Saver& saver, const ScreenRect& area,
                  int32_t scale, const ChangedRect* rects, int count)
{
    Display* display = window.display;
    const FrameView frame = saverFrame(saver);
    const ImageView whole = imageView(presentation);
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
        unclip(window, presentation);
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
        putImageRect(window, presentation, x, y, w, h);
    }
}

void presentWholeFrame(const HackWindow& window, Presentation& presentation, const Saver& saver,
                       const ScreenRect& area, int32_t scale)
{
    const FrameView frame = saverFrame(saver);
    const ChangedRect whole = {0, 0, frame.width, frame.height};
    presentRects(window, presentation, saver, area, scale, &whole, 1);
}

void presentOverlay(const HackWindow& window, Presentation& presentation, const uint8_t* pixels, int32_t pitch,
                    int32_t width, int32_t height, int32_t x, int32_t y, int32_t block)
{
    const ImageView whole = imageView(presentation);
    if (x < 0 || y < 0 || x >= whole.width || y >= whole.height || block < 1)
        return;
    const FrameView overlay = {pixels, pitch, width, height, 0, width, height};
    ImageView image = whole;
    image.data += size_t(y) * size_t(whole.stride) + size_t(x) * size_t(presentation.layout.bytesPerPixel);
    image.width = width * block;
    image.height = height * block;
    const ChangedRect r = {0, 0, std::min(image.width, whole.width - x), std::min(image.height, whole.height - y)};
    convertRect(r, overlay, presentation.table, presentation.layout, image);
    unclip(window, presentation);
    putImageRect(window, presentation, x, y, unsigned(r.right), unsigned(r.bottom));
}

void presentBlackAround(const HackWindow& window, Presentation& presentation, const ScreenRect& outer,
                        const ScreenRect& inner)
{
    const ScreenRect strips[4] = {
        {outer.x, outer.y, outer.width, inner.y - outer.y},
        {outer.x, inner.y + inner.height, outer.width, outer.y + outer.height - inner.y - inner.height},
        {outer.x, inner.y, inner.x - outer.x, inner.height},
        {inner.x + inner.width, inner.y, outer.x + outer.width - inner.x - inner.width, inner.height},
    };
    Display* display = window.display;
    unclip(window, presentation);
    // Entry 255 is black in every palette.
    XSetForeground(display, presentation.gc, presentation.table[255]);
    for (const ScreenRect& r : strips)
        if (r.width > 0 && r.height > 0)
            XFillRectangle(display, window.window, presentation.gc, r.x, r.y, unsigned(r.width), unsigned(r.height));
}

void finishFrame(const HackWindow& window) { XSync(window.display, False); }
