// Where the hack draws, from its options and XScreenSaver's environment: portable, so
// it is tested natively.
#pragma once
#include <cstdint>
#include <string>

#include "posix/hack_options.h"

enum DrawTargetKind { drawOwnWindow, drawRootWindow, drawGivenWindow };

struct DrawTarget {
    DrawTargetKind kind;
    uint32_t window;  // for drawGivenWindow
};

// Where to draw: --window-id, then $XSCREENSAVER_WINDOW (screenSaverWindow, may be
// null) both with --root and with neither, then the root window for --root, else a
// window of our own. True when chosen, else false with message.
bool chooseDrawTarget(const HackOptions& options, const char* screenSaverWindow, DrawTarget& target,
                      std::string& message);
