// Shared helpers of the Win32 tests.
#include "tests/win32/test_support_win32.h"

#include <sddl.h>

#include <cstdio>
#include <fstream>

std::wstring moduleDirectory()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path, length);
    return directory.substr(0, directory.find_last_of(L"\\/"));
}

std::wstring windowsBuildDirectory()
{
    // The test programs live two folders below it.
    std::wstring directory = moduleDirectory();
    for (int up = 0; up < 2; ++up)
        directory = directory.substr(0, directory.find_last_of(L"\\/"));
    return directory;
}

std::wstring saverPath() { return windowsBuildDirectory() + L"\\zintra.scr"; }

std::string licenceCopyrightLine()
{
    // The source tree, as Wine shows the Unix root.
    std::ifstream licence("Z:" ZINTRA_SOURCE_DIR "/LICENSE");
    std::string line;
    while (std::getline(licence, line))
        if (line.rfind("Copyright", 0) == 0)
            return line;
    return "";
}

std::wstring versionString(const std::wstring& program, const wchar_t* name)
{
    // version.dll is loaded by hand so the tests need no extra import library.
    HMODULE library = LoadLibraryW(L"version.dll");
    if (!library)
        return L"";
    using InfoSize = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using Info = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryValue = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    const auto infoSize = reinterpret_cast<InfoSize>(reinterpret_cast<void*>(GetProcAddress(library, "GetFileVersionInfoSizeW")));
    const auto info = reinterpret_cast<Info>(reinterpret_cast<void*>(GetProcAddress(library, "GetFileVersionInfoW")));
    const auto query = reinterpret_cast<QueryValue>(reinterpret_cast<void*>(GetProcAddress(library, "VerQueryValueW")));
    std::wstring value;
    const DWORD size = infoSize && info && query ? infoSize(program.c_str(), nullptr) : 0;
    std::vector<BYTE> block(size);
    WORD* translation = nullptr;
    UINT length = 0;
    if (size && info(program.c_str(), 0, size, block.data()) &&
        query(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
        length >= 4) {
        wchar_t path[128];
        swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], name);
        wchar_t* text = nullptr;
        if (query(block.data(), path, reinterpret_cast<void**>(&text), &length) && text)
            value = text;
    }
    FreeLibrary(library);
    return value;
}

const wchar_t settingsKeyPath[] = L"Software\\Quorvane\\ScreenSaver\\Zintra";

void deleteSettingsKey() { (void)RegDeleteTreeW(HKEY_CURRENT_USER, settingsKeyPath); }

void deleteVendorKeys() { (void)RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane"); }

bool userKeyExists(const wchar_t* path, DWORD* valueCount)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    if (valueCount)
        (void)RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, valueCount, nullptr,
                               nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return true;
}

DeniedKey::DeniedKey(const wchar_t* keyPath, DWORD deniedAccess) : path(keyPath)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, READ_CONTROL | WRITE_DAC, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    (void)RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    original.resize(size);
    if (size && RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, original.data(), &size) == ERROR_SUCCESS) {
        // Protected, so nothing is inherited: deny the access to everyone, allow all else.
        const std::wstring sddl = L"D:P(D;;" + std::to_wstring(deniedAccess) + L";;;WD)(A;;KA;;;WD)";
        PSECURITY_DESCRIPTOR denying = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &denying, nullptr)) {
            applied = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, denying) == ERROR_SUCCESS;
            LocalFree(denying);
        }
    }
    RegCloseKey(key);
}

DeniedKey::~DeniedKey() { restore(); }

void DeniedKey::restore()
{
    if (!applied)
        return;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
        applied = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, original.data()) != ERROR_SUCCESS;
        RegCloseKey(key);
    }
}

void storeSettings(const StoredValues& values)
{
    deleteSettingsKey();
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    for (const auto& value : values)
        (void)RegSetValueExW(key, value.first, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.second),
                             sizeof value.second);
    RegCloseKey(key);
}

bool registerWindowClass(const wchar_t* name, WNDPROC procedure, UINT style)
{
    WNDCLASSW windowClass = {};
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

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

namespace {

// A 32-bit top-down DIB of that size, the layout both readers below hand back.
BITMAPINFO topDownInfo(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

std::vector<uint32_t> grabPixels(HWND window, int width, int height)
{
    BITMAPINFO info = topDownInfo(width, height);
    void* bits = nullptr;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP section = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> pixels(words, words + size_t(width) * height);
    for (uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixels;
}

std::vector<uint32_t> bitmapPixels(HBITMAP bitmap, int& width, int& height)
{
    BITMAP size = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof size, &size))
        return {};
    width = size.bmWidth;
    height = size.bmHeight;
    BITMAPINFO info = topDownInfo(width, height);
    std::vector<uint32_t> pixels(size_t(width) * height);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

SaverProcess::SaverProcess(const std::wstring& arguments, const std::wstring& program)
{
    // Under a loaded machine Wine's process creation now and then answers
    // ERROR_INTERNAL_ERROR at once; that is Wine's, not the saver's, so it is tried again.
    for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        std::wstring commandLine = program + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup = {sizeof startup};
        started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &info) != 0;
        if (started)
            break;
        const DWORD error = GetLastError();
        std::fprintf(stderr, "CreateProcessW failed with error %lu (attempt %d of 3)\n", error, attempt);
        if (error != ERROR_INTERNAL_ERROR)
            break;
        Sleep(500);
    }
}

SaverProcess::~SaverProcess()
{
    if (!started)
        return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

bool SaverProcess::waitForExit(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        if (MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0)
            return true;
        pumpMessages(0);
    }
    return false;
}

DWORD SaverProcess::exitCode()
{
    DWORD code = 12345;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
}

HWND waitForWindow(HWND parent, const wchar_t* className, const wchar_t* title, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        HWND found = parent ? FindWindowExW(parent, nullptr, className, title) : FindWindowW(className, title);
        if (found && IsWindowVisible(found))
            return found;
        pumpMessages(20);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

namespace {
std::vector<std::function<bool()>> scriptSteps;
size_t nextScriptStep = 0;
int scriptFires = 0;
UINT_PTR scriptTimer = 0;

bool scriptStepRunning = false;

void CALLBACK runScriptStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (scriptStepRunning)
        return;  // a step that dispatches messages itself must not start the next one
    if (nextScriptStep >= scriptSteps.size() || ++scriptFires > 100) {
        stopScript();
        PostQuitMessage(99);
        return;
    }
    scriptStepRunning = true;
    if (scriptSteps[nextScriptStep]())
        ++nextScriptStep;
    scriptStepRunning = false;
}
}  // namespace

void scriptLoop(std::vector<std::function<bool()>> steps, UINT everyMilliseconds)
{
    stopScript();
    scriptSteps = std::move(steps);
    nextScriptStep = 0;
    scriptFires = 0;
    scriptTimer = SetTimer(nullptr, 0, everyMilliseconds, runScriptStep);
}

void stopScript()
{
    if (scriptTimer)
        KillTimer(nullptr, scriptTimer);
    scriptTimer = 0;
}

HWND saverWindowOfThisThread(const wchar_t* title)
{
    HWND window = FindWindowW(L"WindowsScreenSaverClass", title);
    return window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ? window : nullptr;
}
