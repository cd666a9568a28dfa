// The saver at rest: the ticks and the fine timer resolution stop while the display
// is off or a preview's parent is not shown, in the right order, from the first state
// the system tells, for the session's own display; a resized parent resizes its preview.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/saver_internals.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/saver_host_win32.h"
#include "win32/saver_proc_win32.h"
#include "tests/win32/test_support_win32.h"

namespace {

const wchar_t className[] = L"ZintraSaverRestTest";
// While this is null, no timer is looked at and calls are noted without a suffix. That is the case
// during creation, when the handle is not known here yet.
HWND restWindow = nullptr;  // the window whose timer the stand-ins look at

// What the timer-resolution stand-ins saw: "begin" or "end", each with "+timer" when the
// frame timer existed at that moment (the frame timer must start after the resolution
// is raised and stop before it is given back).
std::vector<std::string> periodCalls;
// Another value than TIMERR_NOERROR plays a system that refuses the resolution.
MMRESULT beginAnswer = TIMERR_NOERROR;

std::string withTimer(const char* call)
{
    // KillTimer on a missing timer changes nothing; on a running one the order is wrong
    // already and the test fails.
    return std::string(call) + (restWindow && KillTimer(restWindow, frameTimerId) ? "+timer" : "");
}
MMRESULT WINAPI recordBegin(UINT period)
{
    // The note is made before the answer goes back, so it shows the timer as it was at the call. A
    // period other than 1 changes the text, and the comparison with a plain "begin" then fails.
    periodCalls.push_back(withTimer("begin") + (period == 1 ? "" : "(not 1 ms)"));
    return beginAnswer;
}
MMRESULT WINAPI recordEnd(UINT period)
{
    periodCalls.push_back(withTimer("end") + (period == 1 ? "" : "(not 1 ms)"));
    return TIMERR_NOERROR;
}

// The registration stand-in: notes the setting asked for and, as a system may, sends
// the current state inside the call.
std::vector<GUID> registeredSettings;
// An int, so that -1 can mean silence beside the states 0 for off, 1 for on and 2 for dimmed.
int stateInsideRegistration = -1;  // none
// Its address serves as a handle that is not null; the value is not used.
int fakeNotice = 0;

LRESULT sendDisplayNotice(HWND window, const GUID& setting, DWORD state)
{
    struct {
        POWERBROADCAST_SETTING head;
        // Data is declared as a single byte at the end of the head; this makes sure that the whole
        // DWORD has room behind it.
        BYTE rest[sizeof(DWORD)];
    } notice = {};
    notice.head.PowerSetting = setting;
    notice.head.DataLength = sizeof(DWORD);
    std::memcpy(notice.head.Data, &state, sizeof state);
    // Sent and not posted: the notice is a local, and the window has dealt with it when this
    // returns.
    return SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&notice));
}

HANDLE WINAPI recordRegistration(HANDLE recipient, const GUID* setting, DWORD flags)
{
    registeredSettings.push_back(*setting);
    EXPECT_EQ(flags, DWORD(DEVICE_NOTIFY_WINDOW_HANDLE));
    // The state arrives before the caller has its handle, while the window is still being created.
    // The recipient can be cast because the flag says that it is a window.
    if (stateInsideRegistration >= 0)
        sendDisplayNotice(static_cast<HWND>(recipient), *setting, DWORD(stateInsideRegistration));
    return &fakeNotice;
}

bool sessionKnown = true;
bool answerSessionKnown() { return sessionKnown; }

// A cursor that stands still keeps the real mouse from closing the full-screen window in the
// middle of a test.
BOOL WINAPI stillCursor(POINT* at)
{
    *at = POINT{5, 5};
    return TRUE;
}

// KillTimer succeeds just when the timer exists, so its result is the answer. A running timer is
// set again at once, which starts its period anew.
bool timerRuns(HWND window)
{
    if (!KillTimer(window, frameTimerId))
        return false;
    SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);  // as it was
    return true;
}

struct SaverRest : ::testing::Test {
    TestSaver saver;
    RunningSaver& runningSaver = saver.record();
    HWND window = nullptr;

    void SetUp() override
    {
        saver.platform.beginTimerPeriod = recordBegin;
        saver.platform.endTimerPeriod = recordEnd;
        saver.platform.registerPowerNotice = recordRegistration;
        saver.platform.sessionDisplayStatusKnown = answerSessionKnown;
        saver.platform.readCursor = stillCursor;
        deleteSettingsKey();
        registerWindowClass(className, SaverProc, CS_OWNDC | CS_HREDRAW | CS_VREDRAW);
        periodCalls.clear();
        registeredSettings.clear();
        beginAnswer = TIMERR_NOERROR;
        stateInsideRegistration = -1;
        sessionKnown = true;
        runningSaver.host.fullScreen = true;
    }
    void TearDown() override
    {
        close();
        restWindow = nullptr;
        deleteSettingsKey();
    }
    bool open()
    {
        restWindow = nullptr;
        window = CreateWindowExW(WS_EX_TOPMOST, className, L"rest", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), &runningSaver);
        restWindow = window;
        return window != nullptr;
    }
    void close()
    {
        if (window && IsWindow(window))
            DestroyWindow(window);
        window = nullptr;
        pumpMessages(0);
    }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(SaverRest, TheFineResolutionIsHeldOnlyWhileTicking)
{
    // SetUp leaves sessionKnown true, so this is the setting the window follows.
    const GUID& setting = sessionDisplayStatus;
    ASSERT_TRUE(open());
    EXPECT_EQ(periodCalls, Calls({"begin"})) << "raised before the frame timer starts";
    EXPECT_TRUE(timerRuns(window));

    sendDisplayNotice(window, setting, 2);  // dimmed: nothing changes
    EXPECT_EQ(periodCalls, Calls({"begin"}));
    sendDisplayNotice(window, setting, 0);
    EXPECT_EQ(periodCalls, Calls({"begin", "end"})) << "given back once the frame timer is stopped";
    EXPECT_FALSE(KillTimer(window, frameTimerId));
    sendDisplayNotice(window, setting, 0);  // told twice: still one end
    // Dimmed is no reason to wake: after off, the saver waits for an on.
    sendDisplayNotice(window, setting, 2);
    EXPECT_EQ(periodCalls, Calls({"begin", "end"}));
    sendDisplayNotice(window, setting, 1);
    EXPECT_EQ(periodCalls, Calls({"begin", "end", "begin"}));
    EXPECT_TRUE(timerRuns(window)) << "awake, the ticks go on";
    // restWindow is set here, so the plain "end" expected below also says that destruction stopped
    // the timer first.
    close();
    EXPECT_EQ(periodCalls, Calls({"begin", "end", "begin", "end"})) << "destruction gives it back";

    // A resolution the system refused is never given back; the ticks run all the same.
    periodCalls.clear();
    beginAnswer = TIMERR_NOCANDO;
    ASSERT_TRUE(open());
    EXPECT_TRUE(timerRuns(window));
    sendDisplayNotice(window, setting, 0);
    sendDisplayNotice(window, setting, 1);
    EXPECT_TRUE(timerRuns(window));
    close();
    // One "begin" comes from opening and one from the wake-up after off. Neither was granted, so
    // neither the off notice nor the destruction adds an "end".
    EXPECT_EQ(periodCalls, Calls({"begin", "begin"}));
}

TEST_F(SaverRest, TicksStartOnlyWhenTheFirstStateToldIsNotOff)
{
    const struct {
        const char* name;
        int stateInside;  // -1: the system says nothing at registration
        bool ticks;
        Calls calls;
    } cases[] = {
        {"no first notice", -1, true, {"begin"}},
        {"on at registration", 1, true, {"begin"}},
        {"dimmed at registration", 2, true, {"begin"}},
        {"off at registration", 0, false, {}},
    };
    for (const auto& c : cases) {
        periodCalls.clear();
        stateInsideRegistration = c.stateInside;
        ASSERT_TRUE(open()) << c.name;
        EXPECT_EQ(timerRuns(window), c.ticks) << c.name;
        EXPECT_EQ(periodCalls, c.calls) << c.name;
        pumpMessages(100);
        EXPECT_EQ(runningSaver.gdi[0].frameComposed, c.ticks) << c.name;
        if (!c.ticks) {
            // Told later that the display is on, the saver starts.
            sendDisplayNotice(window, sessionDisplayStatus, 1);
            EXPECT_EQ(periodCalls, Calls({"begin"})) << c.name;
            EXPECT_TRUE(timerRuns(window)) << c.name;
            pumpMessages(100);
            EXPECT_TRUE(runningSaver.gdi[0].frameComposed) << c.name;
        }
        close();
    }
}

// Windows 8 and later tell the session's own display; Vista and 7 only the monitor's
// power. Either way the other notices (and the console's, which a remote session must
// not follow) change nothing.
TEST_F(SaverRest, FollowsTheSessionsDisplayWhereTheSystemTellsItAndTheMonitorsBefore)
{
    // {6FE69556-704A-47A0-8F24-C28D936FDA47}: the console display's state.
    const GUID consoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
    const struct {
        const char* name;
        bool sessionKnown;
        const GUID& followed;
        std::vector<GUID> ignored;
    } cases[] = {
        {"Windows 8 and later", true, sessionDisplayStatus, {consoleDisplayState, monitorPowerOn}},
        {"Vista and 7", false, monitorPowerOn, {consoleDisplayState, sessionDisplayStatus}},
    };
    for (const auto& c : cases) {
        sessionKnown = c.sessionKnown;
        registeredSettings.clear();
        ASSERT_TRUE(open()) << c.name;
        ASSERT_EQ(registeredSettings.size(), 1u) << c.name;
        EXPECT_TRUE(registeredSettings[0] == c.followed) << c.name;
        for (const GUID& other : c.ignored)
            sendDisplayNotice(window, other, 0);
        EXPECT_TRUE(timerRuns(window)) << c.name << ": another display's notice is not followed";
        sendDisplayNotice(window, c.followed, 0);
        EXPECT_FALSE(timerRuns(window)) << c.name;
        for (const GUID& other : c.ignored)
            sendDisplayNotice(window, other, 1);
        EXPECT_FALSE(timerRuns(window)) << c.name << ": another display's notice is not followed";
        sendDisplayNotice(window, c.followed, 1);
        EXPECT_TRUE(timerRuns(window)) << c.name;
        close();
    }
    // Off already when Windows 7 registers the saver: no tick until the monitor is on.
    sessionKnown = false;
    stateInsideRegistration = 0;
    ASSERT_TRUE(open());
    EXPECT_FALSE(timerRuns(window));
    sendDisplayNotice(window, monitorPowerOn, 1);
    EXPECT_TRUE(timerRuns(window));
    close();
    stateInsideRegistration = -1;

    // A preview follows its parent, not the display: it never registers.
    registeredSettings.clear();
    runningSaver.host.fullScreen = false;
    ASSERT_TRUE(open());
    EXPECT_TRUE(registeredSettings.empty());
}

// A preview inside a parent of this thread, run by the host's own loop.
TEST_F(SaverRest, APreviewRestsWhileItsParentIsHiddenAndFollowsItsSize)
{
    registerWindowClass(L"ZintraRestPreviewParent", DefWindowProcW);
    HWND parent = CreateWindowExW(0, L"ZintraRestPreviewParent", L"parent", WS_POPUP | WS_VISIBLE, 40, 40, 152, 112,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    HWND preview = nullptr;
    float restingX = 0;
    RECT resized = {};
    int32_t canvasWidth = 0, canvasHeight = 0;
    RECT area = {};
    bool movedWhileHidden = true, movesAgain = false;
    DWORD wait = 0;
    // The preview's record, which its host made.
    auto shown = [&preview] { return runningSaverOf(preview); };
    auto actorX = [&shown] { return shown()->session.instances[0].saver.internals.actors[0].x; };
    scriptLoop({[&] {
                    preview = FindWindowExW(parent, nullptr, L"WindowsScreenSaverClass", L"Preview");
                    restWindow = preview;
                    return preview && shown() && shown()->gdi[0].frameComposed;
                },
                [&] {
                    periodCalls.clear();
                    ShowWindow(parent, SW_HIDE);
                    return true;
                },
                [&] {
                    if (periodCalls != Calls({"end"}))
                        return false;  // the parent check has not come yet
                    restingX = actorX();
                    wait = GetTickCount();
                    return true;
                },
                [&] {
                    if (GetTickCount() - wait < 400)
                        return false;
                    movedWhileHidden = actorX() != restingX;
                    ShowWindow(parent, SW_SHOWNOACTIVATE);
                    return true;
                },
                [&] {
                    if (periodCalls != Calls({"end", "begin"}))
                        return false;
                    restingX = actorX();
                    return true;
                },
                [&] {
                    if (actorX() == restingX)
                        return false;
                    movesAgain = true;
                    SetWindowPos(parent, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
                    return true;
                },
                [&] {
                    GetClientRect(preview, &resized);
                    if (resized.right != 800)
                        return false;
                    canvasWidth = shown()->session.instances[0].saver.internals.canvas.width;
                    canvasHeight = shown()->session.instances[0].saver.internals.canvas.height;
                    area = shown()->gdi[0].area;
                    DestroyWindow(parent);
                    return true;
                }},
               100);
    const int exitCode = runPreview(GetModuleHandleW(nullptr), parent, saver.platform);
    stopScript();
    restWindow = nullptr;
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(movedWhileHidden) << "a hidden preview composes no frame";
    EXPECT_TRUE(movesAgain);
    EXPECT_EQ(resized.bottom, 600);
    EXPECT_EQ(canvasWidth, 800) << "built again for the new size";
    EXPECT_EQ(canvasHeight, 600);
    EXPECT_EQ(area.right, 800);
    EXPECT_EQ(area.bottom, 600);
    ASSERT_FALSE(periodCalls.empty());
    EXPECT_EQ(periodCalls.back(), "end") << "the run gives the resolution back";
}
