// Shared helpers of the Win32 tests.
#include "tests/win32/test_support_win32.h"

std::wstring moduleDirectory()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path, length);
    return directory.substr(0, directory.find_last_of(L"\\/"));
}

std::wstring saverPath()
{
    // The test programs live two folders below the saver in the build tree.
    std::wstring directory = moduleDirectory();
    for (int up = 0; up < 2; ++up)
        directory = directory.substr(0, directory.find_last_of(L"\\/"));
    return directory + L"\\zintra.scr";
}

void deleteSettingsKey() { (void)RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane\\ScreenSaver\\Zintra"); }

void pumpMessages(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(1);
    } while (GetTickCount() - start < milliseconds);
}
