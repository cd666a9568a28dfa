// The saver's entry point: reads the mode from the command line and runs it.
#include <windows.h>

#include <string>

#include "win32/command_line.h"
#include "win32/saver_host_win32.h"

namespace {

// What follows the program name, as plain ASCII; anything else cannot name a mode.
std::string argumentsAfterProgramName()
{
    const wchar_t* at = GetCommandLineW();
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"')
            ++at;
        if (*at)
            ++at;
    } else {
        while (*at && *at != L' ' && *at != L'\t')
            ++at;
    }
    std::string arguments;
    for (; *at; ++at)
        arguments += *at < 0x80 ? char(*at) : '?';
    return arguments;
}

HWND windowFromNumber(uint64_t number) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(number)); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const std::string arguments = argumentsAfterProgramName();
    const SaverCommand command = parseSaverCommand(arguments.c_str());
    switch (command.mode) {
    case SaverMode::FullScreen:
        return runFullScreen(instance, systemPlatform);
    case SaverMode::Preview:
        return runPreview(instance, windowFromNumber(command.window), systemPlatform);
    case SaverMode::Settings: {
        HWND owner = windowFromNumber(command.window);
        return runSettings(instance, owner && IsWindow(owner) ? owner : GetForegroundWindow(), systemPlatform);
    }
    case SaverMode::SettingsNoOwner:
        return runSettings(instance, nullptr, systemPlatform);
    case SaverMode::Password:
        return 0;  // NT-family Windows keeps the password itself: nothing to change
    case SaverMode::Invalid:
    default:
        return invalidRunExitCode;
    }
}
