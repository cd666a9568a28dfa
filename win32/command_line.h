// The screen-saver command line: which mode to run, and the window handle it names.
#pragma once
#include <cstdint>

enum class SaverMode { FullScreen, Preview, Settings, SettingsNoOwner, Password, Invalid };

struct SaverCommand {
    SaverMode mode;
    uint64_t window;  // decimal handle after p, l, a or c:, 0 when absent
};

// args: what follows the executable's name on the command line.
SaverCommand parseSaverCommand(const char* args);
