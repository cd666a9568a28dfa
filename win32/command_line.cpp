// The screen-saver command line: which mode to run, and the window handle it names.
#include "win32/command_line.h"

static bool isSeparator(char c) { return c == ' ' || c == '-' || c == '/'; }

// The handle may follow the mode letter after spaces or a colon ("/p 1234", "/p:1234").
static uint64_t parseWindow(const char* at)
{
    while (*at == ' ' || *at == '\t' || *at == ':')
        ++at;
    uint64_t value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (value > (UINT64_MAX - 9) / 10)
            return 0;  // too long to be a handle
        value = value * 10 + uint64_t(*at - '0');
    }
    return value;
}

SaverCommand parseSaverCommand(const char* args)
{
    while (*args && isSeparator(*args))
        ++args;
    switch (*args) {
    case '\0':
        return {SaverMode::SettingsNoOwner, 0};
    case 's':
    case 'S':
        return {SaverMode::FullScreen, 0};
    case 'p':
    case 'P':
    case 'l':
    case 'L':
        return {SaverMode::Preview, parseWindow(args + 1)};
    case 'c':
    case 'C':
        return {SaverMode::Settings, parseWindow(args + 1)};
    case 'a':
    case 'A':
        return {SaverMode::Password, parseWindow(args + 1)};
    default:
        return {SaverMode::Invalid, 0};
    }
}
