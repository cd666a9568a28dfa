// Test helper: makes a window, runs zintra on it, and compares the window's pixels with
// expected indexed PNGs through their palette, scaled to the window when smaller; also
// ends zintra by destroying its window or by a signal, closes or destroys zintra's own
// window, and stands in for a window manager that never grants a map.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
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
    "usage: zintra-window-check --size WxH [--argb | --visual CLASS] [--status N] [--expect F.png]...\n"
    "                           [--resize WxH | --end destroy|term|int] -- ZINTRA [ARGS...]\n"
    "       zintra-window-check --close ID | --destroy ID\n"
    "       zintra-window-check --window-manager hold|hold-grabbed|grab-after-map\n"
    "       zintra-window-check --screen-shows F.png\n"
    "Makes a WxH window filled with magenta (on PseudoColor, pixel 0: the palette's\n"
    "magenta, which frames never show) and runs ZINTRA ARGS --window-id ID on it. With\n"
    "--argb the window has a 32-bit visual whose alpha must come out opaque; with\n"
    "--visual CLASS (TrueColor, DirectColor, PseudoColor, StaticColor, GrayScale,\n"
    "StaticGray) a visual of that class at the screen's depth.\n"
    "  (default)      with --status N, ZINTRA must end by itself with status N; else\n"
    "                 the window must come to equal the one --expect picture within\n"
    "                 60 s, still equal it 0.3 s later (the run holds its last frame),\n"
    "                 and then SIGTERM must end ZINTRA by that signal.\n"
    "  --resize WxH   resizes the window while ZINTRA runs; the window, caught between\n"
    "                 frames, must equal one of the --expect pictures (ticks at the new\n"
    "                 size); then SIGTERM must end ZINTRA by that signal.\n"
    "  --end HOW      destroys the window, or sends SIGTERM or SIGINT, while ZINTRA\n"
    "                 runs; ZINTRA must end within 3 s: with status 0 when destroyed,\n"
    "                 else by the signal it was sent.\n"
    "  --close ID     sends WM_DELETE_WINDOW to window ID, as a window manager's close\n"
    "                 button does.\n"
    "  --destroy ID   destroys window ID.\n"
    "  --window-manager MODE  takes the root's substructure redirection, as a window\n"
    "                 manager does, prints \"holding\", then \"map-request ID\" for each\n"
    "                 window that asks to be mapped, and runs until killed. hold: never\n"
    "                 maps it; hold-grabbed: never maps it and grabs the server;\n"
    "                 grab-after-map: maps it, then grabs the server 0.5 s later.\n"
    "  --screen-shows F.png  succeeds when the screen, of F.png's size, shows at least\n"
    "                 85% of F.png's non-black pixels in their colour and place; prints\n"
    "                 the share.\n"
    "An expected picture smaller than the window is scaled to it nearest neighbour:\n"
    "window pixel (x, y) shows picture pixel (x * pw / w, y * ph / h), rounded down.\n"
    "A TrueColor component must be the nearest its mask holds to the picture's 8 bits.\n"
    "On a PseudoColor window a pixel must be the picture's index, since zintra's\n"
    "colormap holds the palette as it is; while ZINTRA runs (--resize) its colour in the\n"
    "window's colormap must also be the picture's.\n";

Display* display;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool parseSize(const char* text, int& w, int& h) { return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

struct Component {
    unsigned long mask;
    int shift;
    int bits;
};

Component componentOf(unsigned long mask)
{
    Component c = {mask, 0, 0};
    while (mask != 0 && !((mask >> c.shift) & 1))
        ++c.shift;
    while ((mask >> (c.shift + c.bits)) & 1)
        ++c.bits;
    return c;
}

// How the window's pixels are read as colours.
struct PixelReading {
    bool indexed;                // PseudoColor
    std::vector<unsigned long> cells;  // indexed and read while zintra runs: 0xRRGGBB of each pixel
    Component rgb[3];
    unsigned long alpha;         // the bits a 32-bit pixel must have set, or 0
};

// The 8-bit value a field stands for, rounded to nearest.
unsigned long widened(unsigned long pixel, const Component& c)
{
    const unsigned long top = (1ul << c.bits) - 1;
    return (((pixel & c.mask) >> c.shift) * 255 + top / 2) / top;
}

bool pixelShows(const PixelReading& reading, unsigned long pixel, uint8_t index, const std::array<uint8_t, 3>& want)
{
    if (reading.indexed) {
        if (pixel != index)
            return false;
        if (reading.cells.empty())
            return true;
        const unsigned long rgb = (unsigned long)want[0] << 16 | (unsigned long)want[1] << 8 | want[2];
        return pixel < reading.cells.size() && reading.cells[pixel] == rgb;
    }
    if ((pixel & reading.alpha) != reading.alpha)
        return false;
    for (int c = 0; c < 3; ++c) {
        // The field nearest to the wanted 8 bits: |field / top - want / 255| at most half a field step.
        const Component& component = reading.rgb[c];
        const long top = (1l << component.bits) - 1;
        const long field = long((pixel & component.mask) >> component.shift);
        if (std::labs(field * 255 - long(want[size_t(c)]) * top) > 127)
            return false;
    }
    return true;
}

std::string describePixel(const PixelReading& reading, unsigned long pixel)
{
    char text[80];
    if (reading.indexed)
        std::snprintf(text, sizeof text, "pixel %lu", pixel);
    else
        std::snprintf(text, sizeof text, "#%02lx%02lx%02lx (pixel 0x%lx)", widened(pixel, reading.rgb[0]),
                      widened(pixel, reading.rgb[1]), widened(pixel, reading.rgb[2]), pixel);
    return text;
}

// How many window pixels differ from the picture, with the first one described.
long countMismatches(XImage* image, const PixelReading& reading, const IndexedPng& png, std::string& first)
{
    long wrong = 0;
    const int w = image->width, h = image->height;
    for (int y = 0; y < h; ++y) {
        const long py = long(y) * long(png.height) / h;
        for (int x = 0; x < w; ++x) {
            const long px = long(x) * long(png.width) / w;
            const uint8_t index = png.pixels[size_t(py) * png.width + size_t(px)];
            const auto& rgb = png.palette[index];
            const unsigned long pixel = XGetPixel(image, x, y);
            if (!pixelShows(reading, pixel, index, rgb) && wrong++ == 0) {
                char text[200];
                std::snprintf(text, sizeof text, "(%d,%d) is %s, expected #%02x%02x%02x (index %u)", x, y,
                              describePixel(reading, pixel).c_str(), rgb[0], rgb[1], rgb[2], unsigned(index));
                first = text;
            }
        }
    }
    return wrong;
}

// The reading of the window's pixels; for PseudoColor throughColormap also reads the
// colours of the window's colormap now.
bool readingFor(Window window, XImage* image, bool throughColormap, PixelReading& reading, std::string& report)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        report = "the window is gone";
        return false;
    }
    reading = PixelReading{};
    if (attributes.visual->c_class == PseudoColor) {
        reading.indexed = true;
        if (throughColormap) {
            const int count = attributes.visual->map_entries;
            std::vector<XColor> colours(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                colours[size_t(i)].pixel = (unsigned long)i;
            XQueryColors(display, attributes.colormap, colours.data(), count);
            for (const XColor& c : colours)
                reading.cells.push_back((unsigned long)(c.red >> 8) << 16 | (unsigned long)(c.green >> 8) << 8 |
                                        (unsigned long)(c.blue >> 8));
        }
        return true;
    }
    if (attributes.visual->c_class != TrueColor) {
        report = "the test reads TrueColor and PseudoColor windows only";
        return false;
    }
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    for (int c = 0; c < 3; ++c)
        reading.rgb[c] = componentOf(masks[c]);
    if (image->depth == 32)
        reading.alpha = ~(masks[0] | masks[1] | masks[2]) & 0xFFFFFFFFul;
    return true;
}

// Which of the pictures the window shows now, or -1 (and a description of the nearest).
int matchingPicture(Window window, int w, int h, const std::vector<IndexedPng>& pictures, bool throughColormap,
                    std::string& report)
{
    XImage* image = XGetImage(display, window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) {
        report = "XGetImage failed";
        return -1;
    }
    PixelReading reading;
    if (!readingFor(window, image, throughColormap, reading, report)) {
        XDestroyImage(image);
        return -1;
    }
    long best = -1;
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::string first;
        const long wrong = countMismatches(image, reading, pictures[i], first);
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

bool redirectRefused;

int noteRedirectRefused(Display*, XErrorEvent* error)
{
    redirectRefused = redirectRefused || error->error_code == BadAccess;
    return 0;
}

// A window manager as far as mapping goes: "hold" never maps what asks to be mapped,
// as one placing windows interactively holds each until the user clicks;
// "hold-grabbed" also grabs the server then, as twm does while it places a window;
// "grab-after-map" maps it, then grabs the server while it draws, as while a window is
// moved.
int actAsWindowManager(const std::string& mode)
{
    XSetErrorHandler(noteRedirectRefused);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask);
    XSync(display, False);
    if (redirectRefused)
        return fail("another window manager holds the root's substructure redirection");
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapRequest)
            continue;
        const Window window = event.xmaprequest.window;
        if (mode == "grab-after-map") {
            XMapWindow(display, window);
            XSync(display, False);
            pause(500);  // drawing by now
        }
        if (mode != "hold")
            XGrabServer(display);
        XSync(display, False);
        std::printf("map-request 0x%lx\n", (unsigned long)window);
        std::fflush(stdout);
    }
}

bool visualClassNamed(const std::string& name, int& visualClass)
{
    static const char* const names[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor",
                                        "DirectColor"};
    for (int i = 0; i < 6; ++i)
        if (name == names[i]) {
            visualClass = i;
            return true;
        }
    return false;
}

// Magenta, which the saver never shows, in the visual's pixels; on PseudoColor pixel
// 0, the palette's magenta.
unsigned long magentaPixel(const Visual* visual, int depth)
{
    if (visual->c_class != TrueColor && visual->c_class != DirectColor)
        return 0;
    const unsigned long rgb = visual->red_mask | visual->green_mask | visual->blue_mask;
    const unsigned long alpha = depth == 32 ? ~rgb & 0xFFFFFFFFul : 0;
    return visual->red_mask | visual->blue_mask | alpha;
}

const char* endName(int signalNumber) { return signalNumber == SIGTERM ? "SIGTERM" : "SIGINT"; }

// What the window modes are asked for.
struct WindowRun {
    int w = 0, h = 0;
    int newW = 0, newH = 0;  // --resize
    bool argb = false;
    int visualClass = -1;
    int wantStatus = 0;
    std::vector<IndexedPng> pictures;
    std::string end;  // --end
    std::vector<std::string> command;
};

int usageError()
{
    std::fputs(usageText, stderr);
    return 2;
}

// --window-manager MODE.
int windowManagerMode(const char* mode)
{
    display = XOpenDisplay(nullptr);
    return display ? actAsWindowManager(mode) : fail("no display");
}

// --screen-shows F.png.
int screenShowsMode(const char* path)
{
    IndexedPng png;
    const std::string problem = readIndexedPng(path, png);
    if (!problem.empty())
        return fail(std::string(path) + ": " + problem);
    display = XOpenDisplay(nullptr);
    return display ? screenShows(png) : fail("no display");
}

// --close ID and --destroy ID.
int closeOrDestroyMode(const std::string& name, const char* value)
{
    display = XOpenDisplay(nullptr);
    if (!display)
        return fail("no display");
    const Window window = Window(std::strtoul(value, nullptr, 0));
    if (name == "--close")
        return closeWindow(window);
    XDestroyWindow(display, window);
    XSync(display, False);
    return 0;
}

// Reads the options of a window run. A mode of its own (--window-manager,
// --screen-shows, --close, --destroy) runs at once; then, as on a usage error or a
// picture that cannot be read, done is set and the exit status returned.
int parseWindowRun(int argc, char** argv, WindowRun& run, bool& done)
{
    done = true;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--") {
            ++i;
            break;
        }
        if (name == "--argb") {
            run.argb = true;
            continue;
        }
        if (i + 1 >= argc)
            return usageError();
        const char* value = argv[++i];
        if (name == "--size" && parseSize(value, run.w, run.h))
            continue;
        if (name == "--resize" && parseSize(value, run.newW, run.newH))
            continue;
        if (name == "--visual" && visualClassNamed(value, run.visualClass))
            continue;
        if (name == "--window-manager" && (!std::strcmp(value, "hold") || !std::strcmp(value, "hold-grabbed") ||
                                           !std::strcmp(value, "grab-after-map")))
            return windowManagerMode(value);
        if (name == "--status") {
            run.wantStatus = std::atoi(value);
            continue;
        }
        if (name == "--end" && (!std::strcmp(value, "destroy") || !std::strcmp(value, "term") ||
                                !std::strcmp(value, "int"))) {
            run.end = value;
            continue;
        }
        if (name == "--expect") {
            run.pictures.emplace_back();
            const std::string problem = readIndexedPng(value, run.pictures.back());
            if (!problem.empty())
                return fail(std::string(value) + ": " + problem);
            continue;
        }
        if (name == "--screen-shows")
            return screenShowsMode(value);
        if (name == "--close" || name == "--destroy")
            return closeOrDestroyMode(name, value);
        return usageError();
    }
    for (; i < argc; ++i)
        run.command.push_back(argv[i]);
    if (run.w == 0 || run.command.empty() || (run.end.empty() && run.wantStatus == 0 && run.pictures.empty()) ||
        (run.argb && run.visualClass >= 0))
        return usageError();
    done = false;
    return 0;
}

// The magenta WxH window of the run, mapped; 0 with problem said when it cannot be had.
Window openMagentaWindow(const WindowRun& run, std::string& problem)
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        problem = "cannot open the display";
        return 0;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes = {};
    int depth = DefaultDepth(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    unsigned long mask = CWBackPixel;
    if (run.argb || run.visualClass >= 0) {
        // A 32-bit visual with alpha, as compositing desktops give windows, or one of
        // the screen's other visuals.
        XVisualInfo info;
        if (run.argb && !XMatchVisualInfo(display, screen, 32, TrueColor, &info)) {
            problem = "the display has no 32-bit TrueColor visual";
            return 0;
        }
        if (!run.argb && !XMatchVisualInfo(display, screen, depth, run.visualClass, &info)) {
            problem = "the display has no " + std::to_string(depth) + "-bit visual of class " +
                      std::to_string(run.visualClass);
            return 0;
        }
        depth = info.depth;
        visual = info.visual;
        attributes.border_pixel = 0;
        attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
        mask |= CWBorderPixel | CWColormap;
    }
    // A colour the saver never shows: any pixel it leaves alone is caught.
    attributes.background_pixel = magentaPixel(visual, depth);
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(run.w),
                                        unsigned(run.h), 0, depth, InputOutput, visual, mask, &attributes);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != MapNotify);
    XSync(display, False);
    return window;
}

// --end HOW: the window destroyed or zintra signalled while it runs.
int endMode(const WindowRun& run, pid_t child, Window window)
{
    int want = 0;
    if (run.end == "destroy") {
        XDestroyWindow(display, window);
        XSync(display, False);
    } else {
        const int signalNumber = run.end == "term" ? SIGTERM : SIGINT;
        kill(child, signalNumber);
        want = 128 + signalNumber;
    }
    const int status = waitForExit(child, 3000);
    if (status != want)
        return fail(status < 0 ? "zintra did not end within 3 s"
                               : "zintra ended with status " + std::to_string(status) + ", expected " +
                                     std::to_string(want));
    if (want == 0)
        std::printf("ok   destroying its window ends zintra with status 0\n");
    else
        std::printf("ok   %s ends zintra by that signal\n", endName(want - 128));
    return 0;
}

// --resize WxH: the window caught between frames at the new size, then SIGTERM.
int resizeMode(const WindowRun& run, pid_t child, Window window)
{
    XResizeWindow(display, window, unsigned(run.newW), unsigned(run.newH));
    XSync(display, False);
    // A frame may be caught half presented; a few looks between frames settle it.
    std::string report;
    int match = -1;
    for (int attempt = 0; attempt < 5 && match < 0; ++attempt) {
        pause(150);
        kill(child, SIGSTOP);
        pause(30);
        match = matchingPicture(window, run.newW, run.newH, run.pictures, true, report);
        kill(child, SIGCONT);
    }
    kill(child, SIGTERM);
    const int status = waitForExit(child, 3000);
    if (match < 0)
        return fail("after the resize to " + std::to_string(run.newW) + "x" + std::to_string(run.newH) + ": " +
                    report);
    if (status != 128 + SIGTERM)
        return fail("zintra ended with status " + std::to_string(status) + " after SIGTERM");
    std::printf("ok   resized to %dx%d, the window shows tick %d at the new size\n", run.newW, run.newH, match + 1);
    return 0;
}

// Polls the window until it equals the picture while zintra runs: true when it does
// within ms, else false with the nearest look described (or zintra's end).
bool comesToShow(pid_t child, Window window, const WindowRun& run, int ms, std::string& report)
{
    for (int waited = 0; waited <= ms; waited += 50) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            report = "zintra ended by itself (status " +
                     std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")";
            return false;
        }
        if (matchingPicture(window, run.w, run.h, run.pictures, true, report) == 0)
            return true;
        pause(50);
    }
    return false;
}

// The default: with --status, zintra ends by itself with that status; else the window
// comes to equal the expected picture and holds it, and SIGTERM ends zintra.
int showsPictureMode(const WindowRun& run, pid_t child, Window window)
{
    if (run.wantStatus != 0) {
        const int status = waitForExit(child, 60000);
        if (status != run.wantStatus)
            return fail("zintra ended with status " + std::to_string(status) + ", expected " +
                        std::to_string(run.wantStatus));
        std::printf("ok   zintra ended with status %d\n", run.wantStatus);
        return 0;
    }
    std::string report;
    const bool shown = comesToShow(child, window, run, 60000, report);
    bool held = false;
    if (shown) {
        pause(300);
        held = matchingPicture(window, run.w, run.h, run.pictures, true, report) == 0;
    }
    kill(child, SIGTERM);
    const int status = waitForExit(child, 3000);
    if (!shown)
        return fail("the window never equalled the expected frame: " + report);
    if (!held)
        return fail("the window equalled the expected frame, then changed: " + report);
    if (status != 128 + SIGTERM)
        return fail("zintra ended with status " + std::to_string(status) + " after SIGTERM");
    std::printf("ok   %dx%d window equals the expected frame and holds it\n", run.w, run.h);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    WindowRun run;
    bool done = false;
    const int status = parseWindowRun(argc, argv, run, done);
    if (done)
        return status;
    std::string problem;
    const Window window = openMagentaWindow(run, problem);
    if (!window)
        return fail(problem);
    const pid_t child = startZintra(run.command, window);
    if (!run.end.empty() || run.newW != 0) {
        pause(300);
        if (waitpid(child, nullptr, WNOHANG) == child)
            return fail("zintra ended before it was asked to");
    }
    if (!run.end.empty())
        return endMode(run, child, window);
    if (run.newW != 0)
        return resizeMode(run, child, window);
    return showsPictureMode(run, child, window);
}
