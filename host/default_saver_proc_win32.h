// The host's default procedure for the saver window: closing on input, the cursor,
// the window's own background. SaverProc hands it every message it does not handle.
#pragma once
#include <windows.h>

struct SaverHost {
    bool fullScreen;    // closes on input; a preview never does
    bool closing;       // input has been seen, the window is going
    POINT cursorStart;  // where the cursor stood when the window was created
};

extern SaverHost saverHost;

// More than this many pixels, horizontal plus vertical, from the start closes the saver.
constexpr int cursorMoveTolerance = 4;

LRESULT WINAPI defaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
