// Test helper: makes a window, runs zintra on it, and compares the window's pixels with
// expected indexed PNGs through their palette, scaled to the window when smaller; also
// ends zintra by destroying its window or by a signal, and closes zintra's own window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/png/indexed_png.h"

namespace {

const char usageText[] =
    "usage: zintra-window-check --size WxH [--argb] [--expect F.png]... [--resize WxH | --end destroy|term|int]\n"
    "                           -- ZINTRA [ARGS...]\n"
    "       zintra-window-check --close ID\n"
    "       zintra-window-check --screen-shows F.png\n"
    "Makes a WxH window filled with magenta and runs ZINTRA ARGS --window-id ID on it;\n"
    "with --argb the window has a 32-bit visual whose alpha must come out opaque.\n"
    "  (default)      ZINTRA must end by itself with status 0; the window must then\n"
    "                 equal the one --expect picture.\n"
    "  --resize WxH   resizes the window while ZINTRA runs; the window, caught between\n"
    "                 frames, must equal one of the --expect pictures (ticks at the new\n"
    "                 size); then SIGTERM must end ZINTRA with status 0.\n"
    "  --end HOW      destroys the window, or sends SIGTERM or SIGINT, while ZINTRA\n"
    "                 runs; ZINTRA must end within 3 s with status 0.\n"
    "  --close ID     sends WM_DELETE_WINDOW to window ID, as a window manager's close\n"
    "                 button does.\n"
    "  --screen-shows F.png  succeeds when the screen, of F.png's size, shows at least\n"
    "                 85% of F.png's non-black pixels in their colour and place; prints\n"
    "                 the share.\n"
    "An expected picture smaller than the window is scaled to it nearest neighbour:\n"
    "window pixel (x, y) shows picture pixel (x * pw / w, y * ph / h), rounded down.\n";

Display* display;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool parseSize(const char* text, int& w, int& h) { return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

// The top eight bits of a pixel's component, for 8- and 10-bit visuals alike.
unsigned long top8(unsigned long pixel, unsigned long mask)
{
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    while ((mask >> (shift + bits)) & 1)
        ++bits;
    return ((pixel & mask) >> shift) >> (bits - 8);
}

// The pixel as 0xRRGGBB, with a 32-bit visual's alpha required opaque (else ~0).
unsigned long rgbOf(XImage* image, unsigned long pixel)
{
    const unsigned long rgb = image->red_mask | image->green_mask | image->blue_mask;
    if (image->depth == 32 && (pixel & ~rgb & 0xFFFFFFFFul) != (~rgb & 0xFFFFFFFFul))
        return ~0ul;
    return top8(pixel, image->red_mask) << 16 | top8(pixel, image->green_mask) << 8 | top8(pixel, image->blue_mask);
}

// How many window pixels differ from the picture, with the first one described.
long countMismatches(XImage* image, const IndexedPng& png, std::string& first)
{
    long wrong = 0;
    const int w = image->width, h = image->height;
    for (int y = 0; y < h; ++y) {
        const long py = long(y) * long(png.height) / h;
        for (int x = 0; x < w; ++x) {
            const long px = long(x) * long(png.width) / w;
            const uint8_t index = png.pixels[size_t(py) * png.width + size_t(px)];
            const auto& rgb = png.palette[index];
            const unsigned long want = (unsigned long)rgb[0] << 16 | (unsigned long)rgb[1] << 8 | rgb[2];
            const unsigned long got = rgbOf(image, XGetPixel(image, x, y));
            if (got != want && wrong++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "(%d,%d) is #%06lx, expected #%06lx (index %u)", x, y, got, want,
                              unsigned(index));
                first = text;
            }
        }
    }
    return wrong;
}

// Which of the pictures the window shows now, or -1 (and a description of the nearest).
int matchingPicture(Window window, int w, int h, const std::vector<IndexedPng>& pictures, std::string& report)
{
    XImage* image = XGetImage(display, window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) {
        report = "XGetImage failed";
        return -1;
    }
    if (image->red_mask == 0 || image->green_mask == 0 || image->blue_mask == 0) {
        report = "the test needs a TrueColor window";
        XDestroyImage(image);
        return -1;
    }
    long best = -1;
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::string first;
        const long wrong = countMismatches(image, pictures[i], first);
        if (wrong == 0) {
            XDestroyImage(image);
            return int(i);
        }
        if (best < 0 || wrong < best) {
            best = wrong;
            report = std::to_string(wrong) + " of " + std::to_string(long(w) * h) + " pixels differ from picture " +
                     std::to_string(i + 1) + "; first " + first;
        }
    }
    XDestroyImage(image);
    return -1;
}

pid_t startZintra(const std::vector<std::string>& command, Window window)
{
    std::vector<std::string> words = command;
    words.push_back("--window-id");
    words.push_back(std::to_string(window));
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    return child;
}

// The child's exit status, or -1 when it did not end within ms (then it is killed).
int waitForExit(pid_t child, int ms)
{
    for (int waited = 0;; waited += 10) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (waited >= ms) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        pause(10);
    }
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "FAIL: %s\n", message.c_str());
    return 1;
}

// The share of the picture's non-black pixels that the screen shows as they are.
int screenShows(const IndexedPng& png)
{
    const Window root = DefaultRootWindow(display);
    XImage* image = XGetImage(display, root, 0, 0, png.width, png.height, AllPlanes, ZPixmap);
    if (!image)
        return fail("the screen is smaller than the picture");
    long lit = 0, shown = 0;
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x) {
            const auto& rgb = png.palette[png.pixels[size_t(y) * png.width + x]];
            const unsigned long want = (unsigned long)rgb[0] << 16 | (unsigned long)rgb[1] << 8 | rgb[2];
            if (want == 0)
                continue;
            ++lit;
            shown += (XGetPixel(image, int(x), int(y)) & 0xFFFFFF) == want;
        }
    XDestroyImage(image);
    const double share = lit ? double(shown) / double(lit) : 0.0;
    std::printf("%.3f of the picture's %ld lit pixels are on the screen\n", share, lit);
    return lit > 0 && share >= 0.85 ? 0 : 1;
}

int closeWindow(Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int w = 0, h = 0, newW = 0, newH = 0;
    bool argb = false;
    std::vector<IndexedPng> pictures;
    std::string end;
    std::vector<std::string> command;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--") {
            ++i;
            break;
        }
        if (name == "--argb") {
            argb = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fputs(usageText, stderr);
            return 2;
        }
        const char* value = argv[++i];
        if (name == "--size" && parseSize(value, w, h))
            continue;
        if (name == "--resize" && parseSize(value, newW, newH))
            continue;
        if (name == "--end" && (!std::strcmp(value, "destroy") || !std::strcmp(value, "term") ||
                                !std::strcmp(value, "int"))) {
            end = value;
            continue;
        }
        if (name == "--expect") {
            pictures.emplace_back();
            const std::string problem = readIndexedPng(value, pictures.back());
            if (!problem.empty())
                return fail(std::string(value) + ": " + problem);
            continue;
        }
        if (name == "--screen-shows") {
            IndexedPng png;
            const std::string problem = readIndexedPng(value, png);
            if (!problem.empty())
                return fail(std::string(value) + ": " + problem);
            display = XOpenDisplay(nullptr);
            return display ? screenShows(png) : fail("no display");
        }
        if (name == "--close") {
            display = XOpenDisplay(nullptr);
            return display ? closeWindow(Window(std::strtoul(value, nullptr, 0))) : fail("no display");
        }
        std::fputs(usageText, stderr);
        return 2;
    }
    for (; i < argc; ++i)
        command.push_back(argv[i]);
    if (w == 0 || command.empty() || (end.empty() && pictures.empty())) {
        std::fputs(usageText, stderr);
        return 2;
    }

    display = XOpenDisplay(nullptr);
    if (!display)
        return fail("cannot open the display");
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes = {};
    // A colour the saver never shows: any pixel it leaves alone is caught.
    attributes.background_pixel = 0xFF00FF;
    int depth = CopyFromParent;
    Visual* visual = CopyFromParent;
    unsigned long mask = CWBackPixel;
    if (argb) {
        // A 32-bit visual with alpha, as compositing desktops give windows.
        XVisualInfo info;
        if (!XMatchVisualInfo(display, screen, 32, TrueColor, &info))
            return fail("the display has no 32-bit TrueColor visual");
        depth = 32;
        visual = info.visual;
        attributes.background_pixel = 0xFFFF00FF;
        attributes.border_pixel = 0;
        attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
        mask |= CWBorderPixel | CWColormap;
    }
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(w), unsigned(h), 0,
                                        depth, InputOutput, visual, mask, &attributes);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != MapNotify);
    XSync(display, False);

    const pid_t child = startZintra(command, window);
    if (!end.empty() || newW != 0) {
        pause(300);
        if (waitpid(child, nullptr, WNOHANG) == child)
            return fail("zintra ended before it was asked to");
    }
    if (!end.empty()) {
        if (end == "destroy") {
            XDestroyWindow(display, window);
            XSync(display, False);
        } else {
            kill(child, end == "term" ? SIGTERM : SIGINT);
        }
        const int status = waitForExit(child, 3000);
        if (status != 0)
            return fail(status < 0 ? "zintra did not end within 3 s" : "zintra ended with status " + std::to_string(status));
        std::printf("ok   %s ends zintra with status 0\n", end.c_str());
        return 0;
    }
    if (newW != 0) {
        XResizeWindow(display, window, unsigned(newW), unsigned(newH));
        XSync(display, False);
        // A frame may be caught half presented; a few looks between frames settle it.
        std::string report;
        int match = -1;
        for (int attempt = 0; attempt < 5 && match < 0; ++attempt) {
            pause(150);
            kill(child, SIGSTOP);
            pause(30);
            match = matchingPicture(window, newW, newH, pictures, report);
            kill(child, SIGCONT);
        }
        kill(child, SIGTERM);
        const int status = waitForExit(child, 3000);
        if (match < 0)
            return fail("after the resize to " + std::to_string(newW) + "x" + std::to_string(newH) + ": " + report);
        if (status != 0)
            return fail("zintra ended with status " + std::to_string(status) + " after SIGTERM");
        std::printf("ok   resized to %dx%d, the window shows tick %d at the new size\n", newW, newH, match + 1);
        return 0;
    }
    const int status = waitForExit(child, 60000);
    if (status != 0)
        return fail("zintra ended with status " + std::to_string(status));
    std::string report;
    if (matchingPicture(window, w, h, pictures, report) != 0)
        return fail(report);
    std::printf("ok   %dx%d window equals the expected frame\n", w, h);
    return 0;
}
