// The host's command line: separators, modes in either case, and window handles.
#include <gtest/gtest.h>

#include "win32/command_line.h"

// Runs a table of argument strings through parseSaverCommand and compares both the mode and the
// window number of each result. A handle that is missing, zero, not a number or too large for the
// type must come back as window 0 without changing the mode.
TEST(SaverCommandLine, ModesAndHandles)
{
    // The first character after leading blanks, dashes and slashes picks the mode, so "/save"
    // means the same as "/s". A tab is not skipped like a blank, which makes "\ts" Invalid.
    const struct {
        const char* arguments;
        SaverMode mode;
        uint64_t window;
    } cases[] = {
        {"", SaverMode::SettingsNoOwner, 0},
        {"   ", SaverMode::SettingsNoOwner, 0},
        {"/s", SaverMode::FullScreen, 0},
        {" /S", SaverMode::FullScreen, 0},
        {"-s", SaverMode::FullScreen, 0},
        {"s", SaverMode::FullScreen, 0},
        {"--//s", SaverMode::FullScreen, 0},
        {"/save", SaverMode::FullScreen, 0},
        {"/p 1234", SaverMode::Preview, 1234},
        {"/P 1234", SaverMode::Preview, 1234},
        {"/p:1234", SaverMode::Preview, 1234},
        {"/l 77", SaverMode::Preview, 77},
        {"/p", SaverMode::Preview, 0},
        {"/p 0", SaverMode::Preview, 0},
        {"/p abc", SaverMode::Preview, 0},
        {"/p 99999999999999999999999", SaverMode::Preview, 0},
        {"/c", SaverMode::Settings, 0},
        {"/C:5678", SaverMode::Settings, 5678},
        {"/c 5678", SaverMode::Settings, 5678},
        {"/a 42", SaverMode::Password, 42},
        {"/x", SaverMode::Invalid, 0},
        {"/?", SaverMode::Invalid, 0},
        {"1", SaverMode::Invalid, 0},
        {"\ts", SaverMode::Invalid, 0},
    };
    for (const auto& c : cases) {
        SaverCommand command = parseSaverCommand(c.arguments);
        EXPECT_EQ(int(command.mode), int(c.mode)) << '"' << c.arguments << '"';
        EXPECT_EQ(command.window, c.window) << '"' << c.arguments << '"';
    }
}
