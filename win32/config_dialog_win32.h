// The settings dialog's procedure and the class hook the host calls before it.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ConfigDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI dialogClassHook(HINSTANCE instance);
