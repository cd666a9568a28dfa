// The host's modes (full screen, preview, settings) and the seams through which tests
// stand in for the screen's measure and the common controls library.
#pragma once
#include <windows.h>

#include <commctrl.h>

constexpr int invalidRunExitCode = -1;

// Where the full-screen window goes: the whole virtual screen, as the system measures it.
extern RECT (*measureVirtualScreen)();
// Registers the spin control's class before the dialog runs.
extern BOOL(WINAPI* initCommonControls)(const INITCOMMONCONTROLSEX* controls);

// The host's own handling of the saver window's messages, before the engine sees them.
LRESULT CALLBACK saverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Each runs one mode to its end and answers the process's exit code.
int runFullScreen(HINSTANCE instance);
int runPreview(HINSTANCE instance, HWND parent);
int runSettings(HINSTANCE instance, HWND owner);
