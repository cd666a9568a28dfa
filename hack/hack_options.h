// The X11 hack's command line, XScreenSaver's conventions and the saver's settings,
// read without Xlib so the rules are tested natively.
#pragma once
#include <cstdint>
#include <string>

#include "settings/settings.h"

struct HackOptions {
    bool help = false;
    bool version = false;
    bool root = false;
    uint32_t windowId = 0;  // 0: none given
    std::string display;    // empty: $DISPLAY
    bool seedGiven = false;
    uint32_t seed = 0;
    uint64_t frames = 0;  // 0: run until ended
    int32_t scale = 0;    // 1 to 4, each canvas pixel a block that wide; 0: from Xft.dpi
    Settings settings = {};
};

enum DrawTargetKind { drawOwnWindow, drawRootWindow, drawGivenWindow };

struct DrawTarget {
    DrawTargetKind kind;
    uint32_t window;  // for drawGivenWindow
};

extern const char hackUsageText[];

// Fills options from the command line, settings validated: "--opt value", "-opt value"
// and "--opt=value". Returns 0 when usable (a --help or --version ends the parse),
// else 2 with message saying what is wrong.
int parseHackOptions(int argc, const char* const* argv, HackOptions& options, std::string& message);
// Where to draw: --window-id, then $XSCREENSAVER_WINDOW (screenSaverWindow, may be
// null) both with --root and with neither, then the root window for --root, else a
// window of our own. Returns 0 when chosen, else 2 with message.
int chooseDrawTarget(const HackOptions& options, const char* screenSaverWindow, DrawTarget& target,
                     std::string& message);
