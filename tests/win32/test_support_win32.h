// Shared helpers of the Win32 tests.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win32/saver_proc_win32.h"

// The record of a saver window a test makes itself, handed to CreateWindowEx, on the
// test's own copy of the system's platform record, whose answers a test may replace.
// On the heap, as the host keeps it: it is too large for a stack.
struct TestSaver {
    SaverPlatform platform = systemPlatform;
    std::unique_ptr<RunningSaver> owned = std::make_unique<RunningSaver>();

    TestSaver() { owned->platform = &platform; }
    TestSaver(const TestSaver&) = delete;
    TestSaver& operator=(const TestSaver&) = delete;
    RunningSaver& record() { return *owned; }
};

std::wstring moduleDirectory();
// The Windows build folder, which holds the saver and the installer.
std::wstring windowsBuildDirectory();
// The saver built beside the tests.
std::wstring saverPath();
// The licence's line naming the holder, "Copyright (c) <year> <holder>", or "".
std::string licenceCopyrightLine();
// A string of a program's version block (StringFileInfo, its first translation), or "".
std::wstring versionString(const std::wstring& program, const wchar_t* name);
// The saver's key under HKEY_CURRENT_USER, written out here so that a wrong key in
// the saver fails the tests.
extern const wchar_t settingsKeyPath[];
// Removes the saver's registry key with all its values.
void deleteSettingsKey();
// Removes the saver's key and the vendor's parents above it, as a fresh account has it.
void deleteVendorKeys();
// Whether the key exists under HKEY_CURRENT_USER, and how many values it holds.
bool userKeyExists(const wchar_t* path, DWORD* valueCount = nullptr);

// A key under HKEY_CURRENT_USER (made when missing) whose DACL denies everyone the
// given access and allows the rest, as an administrator's policy may leave it; the
// original DACL comes back with restore() or when this goes.
struct DeniedKey {
    std::wstring path;
    std::vector<BYTE> original;
    bool applied = false;

    DeniedKey(const wchar_t* keyPath, DWORD deniedAccess);
    ~DeniedKey();
    DeniedKey(const DeniedKey&) = delete;
    DeniedKey& operator=(const DeniedKey&) = delete;
    void restore();
};
using StoredValues = std::vector<std::pair<const wchar_t*, DWORD>>;
// Starts from an empty key holding exactly the given REG_DWORD values.
void storeSettings(const StoredValues& values);
// Registers a plain window class of this program; true also when it exists already.
bool registerWindowClass(const wchar_t* name, WNDPROC procedure, UINT style = 0);
// Dispatches this thread's messages for about the given time.
void pumpMessages(DWORD milliseconds);
// What a window (or, with null, the screen) shows: red, green and blue in the low
// three bytes of each word, top row first, read back through a 32-bit DIB section.
std::vector<uint32_t> grabPixels(HWND window, int width, int height);
// A bitmap's pixels in the same words, width and height set to its size; none for a
// null or unreadable bitmap.
std::vector<uint32_t> bitmapPixels(HBITMAP bitmap, int& width, int& height);

// The saver run as a real process with the given arguments; ended if still running
// when this goes. `program` is the command line's first word as written, quoted or
// not (Windows starts an installed saver from its unquoted stored path); the default
// is the saver of this build.
struct SaverProcess {
    PROCESS_INFORMATION info = {};
    bool started = false;

    explicit SaverProcess(const std::wstring& arguments, const std::wstring& program = L"\"" + saverPath() + L"\"");
    ~SaverProcess();
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;
    // Waits while dispatching this thread's messages (a preview's parent lives here).
    bool waitForExit(DWORD milliseconds);
    DWORD exitCode();
};

// A visible top-level window (or, with a parent, a visible child of it) of that class
// and title, or null once the time is up; this thread's messages are dispatched
// meanwhile. Visible matters: a dialog exists before WM_INITDIALOG has set its
// controls, and only shows once it has.
HWND waitForWindow(HWND parent, const wchar_t* className, const wchar_t* title, DWORD milliseconds);

// Steps for a message loop of this thread that the test does not own (a host mode's):
// a thread timer runs them in order, each fire retrying the current step until it
// answers true. When the steps are done, or after 100 fires, a loop still running is
// ended with quit code 99, so a test fails instead of hanging. stopScript ends it.
void scriptLoop(std::vector<std::function<bool()>> steps, UINT everyMilliseconds);
void stopScript();
// This thread's top-level saver window with that title, or null.
HWND saverWindowOfThisThread(const wchar_t* title);
