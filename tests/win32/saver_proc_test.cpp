// The saver procedure on a real window: creation, ticks, destruction, and the
// messages it leaves to the host's default procedure.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/saver_internals.h"
#include "win32/saver_proc_win32.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/saver_host_win32.h"
#include "settings/settings.h"
#include "tests/win32/test_support_win32.h"

namespace {

// Creates real windows on the saver procedure and checks what creation builds, what a tick
// changes, which messages close the window and what destruction gives back. The fixture owns the
// record that create hands to the window as its creation argument; the window fills it in, and the
// tests read the results straight from it. Tests that count steps kill the frame timer right after
// creation, so that only the WM_TIMER messages they send move the pictures. Tests that open
// several windows on one record set its host state afresh each time and empty the message queue in
// between.
const wchar_t testClassName[] = L"ZintraSaverProcTest";

// A failed assertion here leaves only this function, so SetUp would still run on; the failure is
// recorded all the same.
void registerTestClass() { ASSERT_TRUE(registerWindowClass(testClassName, SaverProc)); }

// One scripted answer to a cursor read; the point is used only when the read succeeds.
struct CursorRead {
    bool ok;
    POINT at;
};
std::vector<CursorRead> cursorReads;  // the first is the one at creation
// Shared by all the reads of a script, so it goes back to 0 whenever a new script is set.
size_t nextCursorRead = 0;

// Plays the script in order and repeats its last entry once it runs out: with three entries, a
// fourth read gets index min(3, 2) = 2. The script must not be empty, or the size less one would
// wrap. A failed read leaves the caller's point untouched.
BOOL WINAPI scriptedCursor(POINT* position)
{
    const CursorRead read = cursorReads[std::min(nextCursorRead++, cursorReads.size() - 1)];
    if (read.ok)
        *position = read.at;
    return read.ok;
}

// With no room given for handles, the call only reports how many heaps the process has.
DWORD heapCount() { return GetProcessHeaps(0, nullptr); }

struct SaverWindow : ::testing::Test {
    TestSaver saver;
    RunningSaver& runningSaver = saver.record();
    HWND window = nullptr;

    void SetUp() override
    {
        // Stored values from an earlier run would replace the defaults that the tests expect.
        deleteSettingsKey();
        registerTestClass();
    }
    void TearDown() override
    {
        if (window && IsWindow(window))
            DestroyWindow(window);
        MSG message;
        // Takes messages out without dispatching them, including the WM_QUIT that the window's
        // destruction posted, so the next test starts with an empty queue.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        deleteSettingsKey();
    }
    // Keeps the handle in the fixture, so TearDown destroys the window even when an assertion ends
    // the test early. The result is null when the procedure refuses WM_CREATE.
    HWND create(int width, int height)
    {
        window = CreateWindowExW(WS_EX_TOPMOST, testClassName, L"saver", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), &runningSaver);
        return window;
    }
};

}  // namespace

TEST_F(SaverWindow, CreationBuildsEverythingAndTakesTwoHeaps)
{
    const DWORD heapsBefore = heapCount();
    ASSERT_NE(create(800, 600), nullptr) << "WM_CREATE must be answered with 0";
    EXPECT_EQ(heapCount(), heapsBefore + 2) << "one for the sheet, one for the saver instance";
    EXPECT_EQ(runningSaver.session.instances[0].saver.internals.canvas.width, 800);
    EXPECT_EQ(runningSaver.session.instances[0].saver.internals.canvas.height, 600);
    EXPECT_EQ(runningSaver.session.instances[0].saver.internals.canvas.stretched, 0);
    EXPECT_NE(runningSaver.session.instances[0].saver.internals.canvas.framePixels, nullptr);
    EXPECT_NE(runningSaver.session.instances[0].saver.internals.canvas.background, nullptr);
    EXPECT_NE(runningSaver.gdi[0].palette, nullptr);
    ASSERT_NE(runningSaver.session.sheet.pixels, nullptr);
    // The sheet's size lies in the four bytes before its pixels, as two 16-bit numbers with the
    // low byte first: 640 is 0x80, 0x02 and 2055 is 0x07, 0x08.
    EXPECT_EQ(runningSaver.session.sheet.pixels[-4] | runningSaver.session.sheet.pixels[-3] << 8, 640);
    EXPECT_EQ(runningSaver.session.sheet.pixels[-2] | runningSaver.session.sheet.pixels[-1] << 8, 2055);
    EXPECT_NE(runningSaver.session.instances[0].saver.internals.actors, nullptr);
    EXPECT_EQ(runningSaver.session.settings.pictureCount, 1);  // no stored settings: the defaults
    // The frame timer runs: killing it succeeds exactly once.
    EXPECT_TRUE(KillTimer(window, frameTimerId));
    EXPECT_FALSE(KillTimer(window, frameTimerId));
}

TEST_F(SaverWindow, EveryTimerMessageRendersExactlyOneFrame)
{
    ASSERT_NE(create(800, 600), nullptr);
    KillTimer(window, frameTimerId);  // only the ticks sent below
    // The frame timer's own id is followed by three others, since the procedure is expected to
    // compose a frame whatever the id.
    for (WPARAM id : {WPARAM(frameTimerId), WPARAM(1), WPARAM(0), WPARAM(0xBEEF)}) {
        const Actor before = runningSaver.session.instances[0].saver.internals.actors[0];
        // A reference, so the comparison at the end reads the new frame; the old one has to be
        // copied out before the tick.
        const Canvas& canvas = runningSaver.session.instances[0].saver.internals.canvas;
        const std::vector<uint8_t> frameBefore(canvas.framePixels, canvas.framePixels + size_t(canvas.pitch) * canvas.height);
        EXPECT_EQ(SendMessageW(window, WM_TIMER, id, 0), 0);
        const Actor after = runningSaver.session.instances[0].saver.internals.actors[0];
        // One step: the position moved by the speed (or was put on an edge by a bounce).
        const bool moved = after.x == float(double(before.x) + double(before.vx)) || after.x == 0.0f ||
                           after.x == float(runningSaver.session.instances[0].saver.internals.canvas.width - 160);
        // The sum is made in double and rounded once to float, to match the stored position
        // exactly. The other two positions are the edges a bounce can leave it on: 0, or 800 - 160
        // = 640.
        EXPECT_TRUE(moved) << "timer id " << id;
        // Needed besides the check above, which a picture lying still on an edge would also pass.
        EXPECT_NE(after.x, before.x) << "timer id " << id;
        // The frame was composed again, with the picture where it moved to.
        EXPECT_NE(std::memcmp(frameBefore.data(), canvas.framePixels, frameBefore.size()), 0) << "timer id " << id;
    }
}

// Each saver window runs what its own record holds; one made without a record is not
// created at all.
TEST_F(SaverWindow, EachWindowRunsItsOwnRecord)
{
    EXPECT_EQ(CreateWindowExW(0, testClassName, L"no record", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr),
              nullptr);
    ASSERT_NE(create(800, 600), nullptr);
    KillTimer(window, frameTimerId);
    // A second record beside the fixture's; it has to outlive its window, which is destroyed
    // before the test ends.
    TestSaver other;
    HWND second = CreateWindowExW(0, testClassName, L"other", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), &other.record());
    ASSERT_NE(second, nullptr);
    KillTimer(second, frameTimerId);
    EXPECT_EQ(runningSaverOf(window), &runningSaver);
    EXPECT_EQ(runningSaverOf(second), &other.record());
    EXPECT_EQ(other.record().session.instances[0].saver.internals.canvas.width, 640);
    EXPECT_EQ(runningSaver.session.instances[0].saver.internals.canvas.width, 800);

    // A step moves a picture or, where a bounce keeps it on an edge, turns it.
    const auto stepped = [](const Actor& a, const Actor& b) {
        return a.x != b.x || a.y != b.y || a.vx != b.vx || a.vy != b.vy;
    };
    // Copies taken before the tick; references would follow the instances and never show a
    // difference.
    const Actor mine = runningSaver.session.instances[0].saver.internals.actors[0];
    const Actor theirs = other.record().session.instances[0].saver.internals.actors[0];
    SendMessageW(second, WM_TIMER, frameTimerId, 0);
    EXPECT_FALSE(stepped(runningSaver.session.instances[0].saver.internals.actors[0], mine))
        << "the other's tick moved this one";
    EXPECT_TRUE(stepped(other.record().session.instances[0].saver.internals.actors[0], theirs));
    DestroyWindow(second);
    EXPECT_EQ(other.record().session.sheet.pixels, nullptr) << "its record was released";
    ASSERT_NE(runningSaver.session.sheet.pixels, nullptr) << "this one's went with the other's";
    // The destroyed window shared this thread and may have left a WM_QUIT in its queue. A sent
    // message goes straight to the procedure, so this window can still be stepped.
    SendMessageW(window, WM_TIMER, frameTimerId, 0);
    EXPECT_TRUE(stepped(runningSaver.session.instances[0].saver.internals.actors[0], mine));
}

TEST_F(SaverWindow, DestructionStopsTheTimerDropsTheHeapAndPostsQuitZero)
{
    // Counted before creation, so the check after destruction shows that both the sheet's heap and
    // the instance's are gone.
    const DWORD heapsBefore = heapCount();
    ASSERT_NE(create(640, 480), nullptr);
    ASSERT_TRUE(DestroyWindow(window));
    // Cleared so that TearDown does not use the handle of a destroyed window.
    window = nullptr;
    // Read right after DestroyWindow, before any message is pumped, so the heaps must be released
    // during the destruction itself.
    EXPECT_EQ(heapCount(), heapsBefore);
    MSG message;
    bool quit = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            // The wParam of WM_QUIT is the exit code a message loop hands back.
            EXPECT_EQ(message.wParam, 0u);
        }
        EXPECT_NE(message.message, UINT(WM_TIMER)) << "a tick after destruction";
    }
    EXPECT_TRUE(quit);
}

TEST_F(SaverWindow, OtherMessagesReachTheDefaultProcedureUnchanged)
{
    ASSERT_NE(create(640, 480), nullptr);
    KillTimer(window, frameTimerId);
    const wchar_t text[] = L"Zintra test text";
    EXPECT_EQ(SaverProc(window, WM_SETTEXT, 0, LPARAM(text)), TRUE);
    EXPECT_EQ(SaverProc(window, WM_GETTEXTLENGTH, 0, 0), LRESULT(wcslen(text)));
    wchar_t back[64] = {};
    EXPECT_EQ(SaverProc(window, WM_GETTEXT, 5, LPARAM(back)), 4);  // wParam honoured: 4 chars and the end
    EXPECT_STREQ(back, L"Zint");
    // The point is in screen coordinates. The window is a popup without a border at the screen's
    // corner, so 10, 10 falls in its client area.
    EXPECT_EQ(SaverProc(window, WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTCLIENT);
    // A key press does not close a window that is not full screen.
    SaverProc(window, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(SaverWindow, FullScreenClosesOnInputButNotOnSmallCursorMoves)
{
    // The real cursor is left where it is; the mouse cases shift the recorded start instead, which
    // gives the same distance.
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        POINT start;  // where the cursor is taken to have stood at creation
        bool closes;
    } cases[] = {
        {"key press", WM_KEYDOWN, 'A', cursor, true},
        {"system key", WM_SYSKEYDOWN, VK_MENU, cursor, true},
        {"shift alone", WM_KEYDOWN, VK_SHIFT, cursor, true},
        {"right control alone", WM_KEYDOWN, VK_RCONTROL, cursor, true},
        {"windows key alone", WM_KEYDOWN, VK_LWIN, cursor, true},
        {"left button", WM_LBUTTONDOWN, MK_LBUTTON, cursor, true},
        {"right button", WM_RBUTTONDOWN, MK_RBUTTON, cursor, true},
        {"title bar button", WM_NCLBUTTONDOWN, HTCAPTION, cursor, true},
        {"middle button", WM_MBUTTONDOWN, MK_MBUTTON, cursor, true},
        {"activation lost", WM_ACTIVATEAPP, FALSE, cursor, true},
        {"deactivated", WM_ACTIVATE, WA_INACTIVE, cursor, true},
        {"activated", WM_ACTIVATE, WA_ACTIVE, cursor, false},
        {"frame shown inactive", WM_NCACTIVATE, FALSE, cursor, true},
        {"frame shown active", WM_NCACTIVATE, TRUE, cursor, false},
        {"suspending", WM_POWERBROADCAST, PBT_APMSUSPEND, cursor, true},
        {"resumed by the user", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, cursor, true},
        {"resumed", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, cursor, true},
        {"resumed after a critical suspend", WM_POWERBROADCAST, PBT_APMRESUMECRITICAL, cursor, true},
        {"power status changed", WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, cursor, false},
        {"cursor 4 away", WM_MOUSEMOVE, 0, {cursor.x - 2, cursor.y + 2}, false},
        {"cursor 5 away", WM_MOUSEMOVE, 0, {cursor.x - 3, cursor.y + 2}, true},
        {"cursor 5 away on one axis", WM_MOUSEMOVE, 0, {cursor.x, cursor.y - 5}, true},
        {"cursor still", WM_MOUSEMOVE, 0, cursor, false},
        {"key release", WM_KEYUP, 'A', cursor, false},
    };
    for (const auto& c : cases) {
        // Each case begins with a fresh host state, so nothing the previous closing left there can
        // affect it.
        runningSaver.host = SaverHost{};
        runningSaver.host.fullScreen = true;
        ASSERT_NE(create(640, 480), nullptr) << c.name;
        KillTimer(window, frameTimerId);
        // Set after creation, which records a start of its own. The distance is the two axes
        // added: 2 + 2 = 4 keeps the window open, while 3 + 2 or 0 + 5 makes 5 and closes it.
        runningSaver.session.pointer = PointerStart{true, double(c.start.x), double(c.start.y)};
        SaverProc(window, c.message, c.wParam, 0);
        // Looked at without pumping messages, so a closing message has to destroy the window
        // before the procedure returns.
        EXPECT_EQ(!IsWindow(window), c.closes) << c.name;
        if (IsWindow(window))
            DestroyWindow(window);
        window = nullptr;
        // Removes the WM_QUIT of the window just destroyed before the next case creates its own.
        pumpMessages(0);
    }
    runningSaver.host = SaverHost{};
}

TEST_F(SaverWindow, FollowsTheStoredSettings)
{
    // Stored before creation, which reads them. ObjType 0x90 has bits 4 and 7 set, so two kinds
    // are enabled and each picture must be of kind 4 or 7.
    storeSettings({{L"ObjNum", 5}, {L"ObjType", 0x90}, {L"Mirage", 1}, {L"DispZintraLogo", 0}});

    ASSERT_NE(create(800, 600), nullptr);
    KillTimer(window, frameTimerId);
    EXPECT_EQ(runningSaver.session.settings.pictureCount, 5);
    EXPECT_EQ(runningSaver.session.settings.trail, 1u);
    EXPECT_EQ(runningSaver.session.instances[0].saver.internals.enabledKindCount, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(runningSaver.session.instances[0].saver.internals.actors[i].kind == 4 || runningSaver.session.instances[0].saver.internals.actors[i].kind == 7) << i;
    // Logo off: the whole background is the black fill.
    std::vector<uint8_t> row(runningSaver.session.instances[0].saver.internals.canvas.background + 300 * runningSaver.session.instances[0].saver.internals.canvas.pitch, runningSaver.session.instances[0].saver.internals.canvas.background + 300 * runningSaver.session.instances[0].saver.internals.canvas.pitch + 800);
    // The row is number 300 of 600, across the middle of the picture, and the black fill is
    // palette index 255.
    EXPECT_EQ(std::count(row.begin(), row.end(), uint8_t(255)), 800);
}

TEST_F(SaverWindow, CursorStartIsTheFirstPositionThatCouldBeRead)
{
    // This class runs the host's window procedure directly rather than SaverProc.
    registerWindowClass(L"ZintraHostCursorTest", saverWindowProc);
    const CursorRead failed = {false, {0, 0}};
    const struct {
        const char* name;
        std::vector<CursorRead> reads;  // at creation, then one per mouse move
        // Moves count from 0, and read 0 belongs to creation, so move n uses read n + 1. In the
        // first case move 0 is 2 + 2 = 4 away and stays, and move 1 is 3 + 2 = 5 away and closes.
        // In the third, move 2 is the first read to succeed and becomes the start, so move 4
        // closes.
        int closingMove;                // the move that closes, -1 for none
    } cases[] = {
        {"read at creation", {{true, {100, 100}}, {true, {102, 102}}, {true, {103, 102}}}, 1},
        {"first read fails, far from the origin", {failed, {true, {800, 10}}, {true, {801, 10}}}, -1},
        {"reads fail until the desktop takes input",
         {failed, failed, failed, {true, {500, 500}}, {true, {502, 502}}, {true, {503, 502}}},
         4},
        {"a failed read later moves nothing", {{true, {10, 10}}, failed, {true, {10, 15}}}, 1},
    };
    // In place before the windows are made, because creation takes the first read.
    saver.platform.readCursor = scriptedCursor;
    for (const auto& c : cases) {
        cursorReads = c.reads;
        nextCursorRead = 0;
        runningSaver.host = SaverHost{};
        runningSaver.host.fullScreen = true;
        // Not made visible, so real mouse movement sends it no message that would use up an entry
        // of the script.
        window = CreateWindowExW(0, L"ZintraHostCursorTest", L"saver", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), &runningSaver);
        ASSERT_NE(window, nullptr) << c.name;
        KillTimer(window, frameTimerId);
        int closedAt = -1;
        // Sends one move for each read after the first and stops at the move that closes the
        // window, since the handle is no longer valid after it.
        for (int move = 0; move + 1 < int(c.reads.size()) && closedAt < 0; ++move) {
            SendMessageW(window, WM_MOUSEMOVE, 0, 0);
            if (!IsWindow(window))
                closedAt = move;
        }
        EXPECT_EQ(closedAt, c.closingMove) << c.name;
        if (IsWindow(window))
            DestroyWindow(window);
        window = nullptr;
        pumpMessages(0);
    }
    runningSaver.host = SaverHost{};
}
