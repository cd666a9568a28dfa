// The saver as a real process: command-line modes and exit codes, the full-screen
// window and its closing on input, the preview inside a parent, the settings run.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/win32/test_support_win32.h"

namespace {

// Drives the built saver from outside: each test starts it through SaverProcess with a command
// line, and those that expect a window find it by class and title with waitForWindow. They then
// act on it with posted messages or by removing its parent, and judge the run by its exit code and
// the registry keys it leaves. The waits have time limits, so a hung saver fails a check instead
// of blocking the run. Windows and keys are shared with the whole desktop session and account, so
// each round has to finish its process before the next one starts.
const wchar_t saverClass[] = L"WindowsScreenSaverClass";
// Exit codes are unsigned, so a process that returns -1 reads back as 4294967295; the cast makes
// the two compare equal.
const DWORD failed = DWORD(-1);

// Each test starts as a fresh account does, without the vendor's keys.
struct SaverHostProcess : ::testing::Test {
    // Cleared on both sides: before, so that stored settings cannot influence a run, and after,
    // because TearDown still runs when an ASSERT leaves the test early.
    void SetUp() override { deleteVendorKeys(); }
    void TearDown() override { deleteVendorKeys(); }
};

// A registry key cannot exist without the keys above it, so the absence of this one proves that
// nothing below it was made either.
const wchar_t vendorKey[] = L"Software\\Quorvane";

// Sums the screen's pixels in a band; the flying pictures change it from frame to frame.
uint64_t screenChecksum()
{
    HDC screen = GetDC(nullptr);
    uint64_t sum = 0;
    // Every seventh pixel both ways over the primary screen is enough and keeps the slow GetPixel
    // calls few: at 800x600 that is 115 x 86 = 9890 reads. A change that falls wholly between
    // these points goes unseen.
    for (int y = 0; y < GetSystemMetrics(SM_CYSCREEN); y += 7)
        for (int x = 0; x < GetSystemMetrics(SM_CXSCREEN); x += 7)
            sum = sum * 31 + GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return sum;
}

}  // namespace

TEST_F(SaverHostProcess, ModesThatEndAtOnceAndTheirExitCodes)
{
    // The rows vary the prefix, the letter case and the separator. The failing /p rows give no
    // parent, a zero one, or a number that is expected to name no window.
    const struct {
        const wchar_t* arguments;
        DWORD exitCode;
    } cases[] = {
        {L"/x", failed},           {L"-Q", failed},       {L"/?", failed},          {L"/p 0", failed},
        {L"/p", failed},           {L"/p 424242", failed}, {L"/l 424242", failed},   {L"/P:424242", failed},
        {L"/a", 0},                {L"-A 1234", 0},
    };
    for (const auto& c : cases) {
        SaverProcess saver(c.arguments);
        ASSERT_TRUE(saver.started);
        // A process that is still running has no final exit code, so this has to hold before the
        // code is compared.
        ASSERT_TRUE(saver.waitForExit(10000)) << "still running: " << testing::PrintToString(std::wstring(c.arguments));
        EXPECT_EQ(saver.exitCode(), c.exitCode) << testing::PrintToString(std::wstring(c.arguments));
    }
}

TEST_F(SaverHostProcess, FullScreenCoversTheScreenRendersAndClosesOnInput)
{
    POINT cursor;
    GetCursorPos(&cursor);
    const struct {
        const char* name;
        int how;  // 0 key, 1 button, 2 cursor moved far, 3 close message
    } cases[] = {{"key press", 0}, {"button press", 1}, {"cursor moved", 2}, {"close", 3}};
    for (const auto& c : cases) {
        // Each round starts from the same position; otherwise the close round would begin where
        // the cursor round left the pointer, 40 right and 30 down.
        SetCursorPos(cursor.x, cursor.y);
        SaverProcess saver(L"/s");
        ASSERT_TRUE(saver.started);
        HWND window = waitForWindow(nullptr, saverClass, L"Screen Saver", 10000);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_POPUP);
        RECT rect;
        GetWindowRect(window, &rect);
        // The virtual screen spans all monitors, and its origin is negative when one lies left of
        // or above the primary, so the corner is not simply 0, 0.
        EXPECT_EQ(rect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
        EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
        EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
        EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
        // Checked in the first round only, since it can wait 300 + 20 x 150 = 3300 ms before the
        // input is even sent.
        if (c.how == 0) {
            // Frames keep coming while nobody touches anything.
            pumpMessages(300);
            const uint64_t first = screenChecksum();
            bool changed = false;
            for (int look = 0; look < 20 && !changed; ++look) {
                pumpMessages(150);
                // Compared with the first look, not the previous one, and the loop stops at the
                // first difference.
                changed = screenChecksum() != first;
            }
            EXPECT_TRUE(changed) << "the screen did not change between ticks";
            EXPECT_FALSE(saver.waitForExit(200)) << "closed without input";
        }
        // Input is posted, not sent, so the test does not wait inside a call to a window that is
        // closing.
        switch (c.how) {
        case 0:
            PostMessageW(window, WM_KEYDOWN, 'A', 0);
            break;
        case 1:
            PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            break;
        case 2:
            // The saver reads the cursor itself; moves keep coming, as from a real mouse,
            // until the new position has reached it.
            SetCursorPos(cursor.x + 40, cursor.y + 30);
            // At most 50 moves about 100 ms apart, roughly five seconds; the loop ends early once
            // the window is gone.
            for (int move = 0; move < 50 && IsWindow(window); ++move) {
                PostMessageW(window, WM_MOUSEMOVE, 0, 0);
                // Serves as the pause between moves, cut short if the process ends. Its result is
                // ignored because the check after the switch decides.
                saver.waitForExit(100);
            }
            break;
        default:
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        }
        EXPECT_TRUE(saver.waitForExit(10000)) << c.name;
        EXPECT_EQ(saver.exitCode(), 0u) << c.name;
        EXPECT_FALSE(userKeyExists(vendorKey)) << "a run that saves nothing made a key";
    }
    SetCursorPos(cursor.x, cursor.y);
}

TEST_F(SaverHostProcess, PreviewFillsItsParentIgnoresInputAndGoesWithIt)
{
    registerWindowClass(L"ZintraPreviewParent", DefWindowProcW);
    // A plain popup has no border or caption, so its client area is the full 152x112 that the
    // preview has to fill.
    HWND parent = CreateWindowExW(0, L"ZintraPreviewParent", L"parent", WS_POPUP | WS_VISIBLE, 100, 100, 152, 112,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    // The handle travels as a decimal number on the command line.
    SaverProcess saver(L"/p " + std::to_wstring(reinterpret_cast<uintptr_t>(parent)));
    ASSERT_TRUE(saver.started);
    HWND preview = waitForWindow(parent, saverClass, L"Preview", 10000);
    ASSERT_NE(preview, nullptr);
    RECT area, client;
    // Client rectangles start at 0, 0, so right and bottom are the width and height.
    GetClientRect(parent, &area);
    GetClientRect(preview, &client);
    EXPECT_EQ(client.right, area.right);
    EXPECT_EQ(client.bottom, area.bottom);
    EXPECT_TRUE(GetWindowLongW(preview, GWL_STYLE) & WS_CHILD);

    // The same two messages that end a full-screen run.
    PostMessageW(preview, WM_KEYDOWN, 'A', 0);
    PostMessageW(preview, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_FALSE(saver.waitForExit(500)) << "a preview must not close on input";
    EXPECT_TRUE(IsWindow(preview));

    // Destroying a window destroys its children too, so the preview loses its own window here.
    DestroyWindow(parent);
    EXPECT_TRUE(saver.waitForExit(10000)) << "the preview outlived its parent";
    EXPECT_EQ(saver.exitCode(), 0u);
}

// However the panel's window goes (its process killed, its process ended without
// closing it, or the window destroyed) the preview sees it within about a second and
// ends with 0. The panel is another process, as the display settings are.
TEST_F(SaverHostProcess, PreviewEndsSoonAfterItsParentGoesInAnyWay)
{
    const wchar_t* const ways[] = {L"killed", L"exit", L"destroy"};
    for (const wchar_t* how : ways) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(how)));
        SaverProcess host(L"\"" + saverPath() + L"\" " + how, L"\"" + moduleDirectory() + L"\\preview_parent_host.exe\"");
        ASSERT_TRUE(host.started);
        // The process id in the title keeps this round from picking up a host window of another
        // round.
        const std::wstring title = L"preview parent " + std::to_wstring(host.info.dwProcessId);
        HWND parent = waitForWindow(nullptr, L"ZintraPreviewHostParent", title.c_str(), 10000);
        ASSERT_NE(parent, nullptr);
        HWND preview = waitForWindow(parent, saverClass, L"Preview", 10000);
        ASSERT_NE(preview, nullptr);
        DWORD saverId = 0;
        GetWindowThreadProcessId(preview, &saverId);
        // The host starts the saver, so the test has no handle to it and gets one through the
        // preview's window. It is opened while the saver still runs: an open handle keeps the exit
        // code readable after the process ends.
        HANDLE saver = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, saverId);
        ASSERT_NE(saver, nullptr);
        EXPECT_EQ(WaitForSingleObject(saver, 500), DWORD(WAIT_TIMEOUT)) << "the preview ended while its parent was there";

        // Taken before the parent is removed, so the whole delay counts. The unsigned difference
        // survives the tick counter's wrap: from 4294967290 to 10 is 16 ms.
        const DWORD start = GetTickCount();
        if (std::wstring(how) == L"killed")
            TerminateProcess(host.info.hProcess, 1);
        else
            PostMessageW(parent, WM_APP, 0, 0);
        const DWORD waited = WaitForSingleObject(saver, 10000);
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_EQ(waited, DWORD(WAIT_OBJECT_0)) << "the preview outlived its parent";
        EXPECT_LT(elapsed, 2000u);
        std::printf("preview gone %lu ms after its parent (%ls)\n", elapsed, how);
        // A value no run should return: if the exit code cannot be read, the check for 0 still
        // fails.
        DWORD code = 12345;
        GetExitCodeProcess(saver, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(saver);
    }
}

TEST_F(SaverHostProcess, SettingsRunEndsWithTheDialogsResult)
{
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    // The expected codes equal the button ids, IDOK being 1 and IDCANCEL 2. The "-c" row names no
    // owner, and the dialog's owner is not checked for it.
    const struct {
        std::wstring arguments;
        WPARAM command;
        DWORD exitCode;
        HWND owner;
    } cases[] = {
        {L"", IDCANCEL, 2, nullptr},
        {L"/c:" + std::to_wstring(reinterpret_cast<uintptr_t>(owner)), IDCANCEL, 2, owner},
        {L"/C " + std::to_wstring(reinterpret_cast<uintptr_t>(owner)), IDOK, 1, owner},
        {L"-c", IDOK, 1, nullptr},
    };
    for (const auto& c : cases) {
        SaverProcess saver(c.arguments);
        ASSERT_TRUE(saver.started);
        HWND dialog = waitForWindow(nullptr, L"#32770", L"Zintra ScreenSaver", 10000);
        ASSERT_NE(dialog, nullptr) << testing::PrintToString(c.arguments);
        if (c.owner) {
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), c.owner);
        } else if (c.arguments.empty()) {
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
        }
        PostMessageW(dialog, WM_COMMAND, c.command, 0);
        ASSERT_TRUE(saver.waitForExit(10000));
        EXPECT_EQ(saver.exitCode(), c.exitCode) << testing::PrintToString(c.arguments);
        // Only OK makes the key; Cancel leaves none, and no parent either.
        DWORD values = 0;
        // After OK the settings key itself must exist; after Cancel the vendor key above it must
        // not.
        EXPECT_EQ(userKeyExists(c.command == IDOK ? settingsKeyPath : vendorKey, &values), c.command == IDOK);
        if (c.command == IDOK) {
            EXPECT_EQ(values, 4u);
        }
        // Without this the last OK round would pass on the key left by the one before it.
        deleteVendorKeys();
    }
    DestroyWindow(owner);
}

// The dialog opens over the middle of its owner, or of the work area when it has none
// or the owner is hidden; near an edge it is moved back wholly inside the work area.
TEST_F(SaverHostProcess, SettingsDialogOpensCentredOnItsOwnerOrTheWorkArea)
{
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    enum Expect { OverOwner, OverWorkArea, TopLeftCorner, BottomRightCorner };
    // The corner owners are smaller than the dialog, so centring alone would push it off the work
    // area. Over the owner at 0 to 50 the middle is 25, and a dialog 300 wide would start at -125;
    // it must start at the work area's left edge instead.
    const struct {
        const char* name;
        bool owned;
        RECT ownerRect;  // left, top, right, bottom
        bool ownerVisible;
        Expect expect;
    } cases[] = {
        {"no owner", false, {}, false, OverWorkArea},
        {"large owner in the middle", true, {200, 150, 800, 650}, true, OverOwner},
        {"small owner off centre", true, {600, 400, 700, 460}, true, OverOwner},
        {"owner in the top left corner", true, {0, 0, 50, 50}, true, TopLeftCorner},
        {"owner in the bottom right corner", true, {workWidth - 40, workHeight - 30, workWidth, workHeight}, true,
         BottomRightCorner},
        {"hidden owner", true, {600, 400, 700, 460}, false, OverWorkArea},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = nullptr;
        if (c.owned) {
            owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | (c.ownerVisible ? WS_VISIBLE : 0),
                                    c.ownerRect.left, c.ownerRect.top, c.ownerRect.right - c.ownerRect.left,
                                    c.ownerRect.bottom - c.ownerRect.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                                    nullptr);
            ASSERT_NE(owner, nullptr);
        }
        SaverProcess saver(owner ? L"/c:" + std::to_wstring(reinterpret_cast<uintptr_t>(owner)) : L"");
        ASSERT_TRUE(saver.started);
        HWND dialog = waitForWindow(nullptr, L"#32770", L"Zintra ScreenSaver", 10000);
        ASSERT_NE(dialog, nullptr);
        RECT box;
        GetWindowRect(dialog, &box);
        const LONG middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
        // Holds for every row, whichever position is expected.
        EXPECT_GE(box.left, work.left);
        EXPECT_GE(box.top, work.top);
        EXPECT_LE(box.right, work.right);
        EXPECT_LE(box.bottom, work.bottom);
        switch (c.expect) {
        case OverOwner:
            // One pixel of slack for halving odd sizes: over an owner from 200 to 800 the middle
            // is 500, while a dialog from 349 to 650 gives 999 / 2 = 499.
            EXPECT_NEAR(middleX, (c.ownerRect.left + c.ownerRect.right) / 2, 1);
            EXPECT_NEAR(middleY, (c.ownerRect.top + c.ownerRect.bottom) / 2, 1);
            break;
        case OverWorkArea:
            EXPECT_NEAR(middleX, (work.left + work.right) / 2, 1);
            EXPECT_NEAR(middleY, (work.top + work.bottom) / 2, 1);
            break;
        case TopLeftCorner:
            EXPECT_EQ(box.left, work.left);
            EXPECT_EQ(box.top, work.top);
            break;
        case BottomRightCorner:
            EXPECT_EQ(box.right, work.right);
            EXPECT_EQ(box.bottom, work.bottom);
            break;
        }
        // Cancel ends the run without storing settings, so the rounds do not affect each other.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(saver.waitForExit(10000));
        // Destroyed only after the wait for the saver, because destroying an owner also destroys
        // the windows it owns.
        if (owner)
            DestroyWindow(owner);
    }
}
