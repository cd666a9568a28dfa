// Shared helpers of the Win32 tests.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

std::wstring moduleDirectory();
// The saver built beside the tests.
std::wstring saverPath();
// Removes the saver's registry key with all its values.
void deleteSettingsKey();
// Dispatches this thread's messages for about the given time.
void pumpMessages(DWORD milliseconds);
// What a window (or, with null, the screen) shows: red, green and blue in the low
// three bytes of each word, top row first, read back through a 32-bit DIB section.
std::vector<uint32_t> grabPixels(HWND window, int width, int height);
