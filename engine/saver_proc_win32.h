// The saver window's procedure and the creation and destruction it runs.
#pragma once
#include <windows.h>

constexpr UINT_PTR frameTimerId = 0x7fff;
constexpr UINT frameTimerPeriod = 16;

LRESULT WINAPI SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int initSaver(HWND window);
void destroySaver(HWND window);
