// Where the hack draws, from its options and XScreenSaver's environment.
#include "x11/draw_target.h"

#include "settings/numbers_from_text.h"

namespace {

constexpr uint64_t xidLimit = 0xFFFFFFFFu;

}  // namespace

bool chooseDrawTarget(const HackOptions& o, const char* screenSaverWindow, DrawTarget& target, std::string& message)
{
    if (o.windowId != 0) {
        target = {drawGivenWindow, o.windowId};
        return true;
    }
    if (screenSaverWindow && *screenSaverWindow) {
        uint64_t n = 0;
        // XScreenSaver writes it in hex; accept decimal too.
        if (!parseUnsigned(screenSaverWindow, xidLimit, n, true) || n == 0) {
            message = std::string("$XSCREENSAVER_WINDOW '") + screenSaverWindow +
                      "': expected a window id (decimal or 0x-prefixed hex)";
            return false;
        }
        target = {drawGivenWindow, uint32_t(n)};
        return true;
    }
    target = {o.root ? drawRootWindow : drawOwnWindow, 0};
    return true;
}
