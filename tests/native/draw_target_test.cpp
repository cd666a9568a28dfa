// Where the X11 hack draws: its options, then XScreenSaver's environment.
#include <gtest/gtest.h>

#include <string>

#include "x11/draw_target.h"

// Lets the sources of a window compete and checks which one wins: a nonzero window id beats the
// root option and the environment, the environment's window beats root, and the hack's own window
// remains when none is given. The environment's id may be hexadecimal or decimal: 0x600008 and
// 6291464 are the same window.
TEST(HackDrawTarget, WindowIdThenXScreenSaverWindowThenRootThenOwn)
{
    const struct {
        uint32_t windowId;
        bool root;
        const char* environment;
        DrawTargetKind kind;
        uint32_t window;
    } cases[] = {
        {0x400001, false, "0x600008", drawGivenWindow, 0x400001},
        {0x400001, true, nullptr, drawGivenWindow, 0x400001},
        {0, true, "0x600008", drawGivenWindow, 0x600008},
        {0, false, "6291464", drawGivenWindow, 6291464},
        {0, true, nullptr, drawRootWindow, 0},
        {0, true, "", drawRootWindow, 0},
        {0, false, nullptr, drawOwnWindow, 0},
    };
    for (const auto& c : cases) {
        HackOptions o;
        o.windowId = c.windowId;
        o.root = c.root;
        DrawTarget target = {drawOwnWindow, 0};
        std::string message;
        ASSERT_TRUE(chooseDrawTarget(o, c.environment, target, message)) << message;
        EXPECT_EQ(target.kind, c.kind) << c.windowId << " " << (c.environment ? c.environment : "-");
        EXPECT_EQ(target.window, c.window);
    }
    // Text that is no number is an error rather than a fall back to the own window, and the
    // message must quote it.
    HackOptions o;
    DrawTarget target;
    std::string message;
    EXPECT_FALSE(chooseDrawTarget(o, "window", target, message));
    EXPECT_NE(message.find("$XSCREENSAVER_WINDOW 'window'"), std::string::npos) << message;
}
