// The host's modes (full screen, preview, settings), each run on a platform record
// (the system's, or a test's stand-ins).
#pragma once
#include <windows.h>

#include "win32/saver_platform_win32.h"

constexpr int invalidRunExitCode = -1;

// The host's own handling of the saver window's messages, before the engine sees them.
LRESULT CALLBACK saverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Each runs one mode to its end and answers the process's exit code.
int runFullScreen(HINSTANCE instance, const SaverPlatform& platform);
int runPreview(HINSTANCE instance, HWND parent, const SaverPlatform& platform);
int runSettings(HINSTANCE instance, HWND owner, const SaverPlatform& platform);
