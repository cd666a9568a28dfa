// The host's default procedure for the saver window: closing on input, the cursor,
// the window's own background. SaverProc hands it every message it does not handle.
#pragma once
#include <windows.h>

struct SaverHost {
    bool fullScreen;     // closes on input; a preview never does
    bool closing;        // input has been seen, the window is going
    bool failed;         // the saver could not go on: the run ends as a failed creation
    bool destroyed;      // the engine has had its WM_DESTROY and ended the loop
    HWND previewParent;  // the window a preview shows in, null full screen
};

struct RunningSaver;

// The saver was created: the run's pointer starts where the cursor stands now, if that
// can be read. On a desktop that does not take input yet the read fails, and the first
// successful read later becomes the start instead.
void takeCursorBaseline(RunningSaver& saver);

// Keeps the window's record from its creation parameter at WM_NCCREATE, so that every
// later message finds it.
LRESULT WINAPI defaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
