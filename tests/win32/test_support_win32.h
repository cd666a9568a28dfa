// Shared helpers of the Win32 tests.
#pragma once
#include <windows.h>

#include <string>

std::wstring moduleDirectory();
// The saver built beside the tests.
std::wstring saverPath();
// Removes the saver's registry key with all its values.
void deleteSettingsKey();
// Dispatches this thread's messages for about the given time.
void pumpMessages(DWORD milliseconds);
