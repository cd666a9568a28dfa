// One engine instance for each monitor of a full-screen saver, each with its own seed,
// size and scale, shown at its monitor's place, and black where no monitor is; and the
// ticks stopping while the display sleeps. The system's monitor list is stood in for,
// and every shown frame is checked against an instance made here with the same seed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "engine/saver_internals.h"
#include "engine/screen_layout.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/monitors_win32.h"
#include "win32/saver_proc_win32.h"
#include "tests/win32/test_support_win32.h"

namespace {

// Runs the real saver procedure in a window laid over a made-up monitor layout and compares each
// instance's canvas, or the pixels the window shows, with what an instance of known seed and size
// composes. The fixture swaps the platform's monitor list, clock and cursor read before the window
// exists, so a test fills the monitor list first and then calls open. open stops the frame timer,
// and from then on tick steps the window by sent messages, except in the sleep test, which starts
// the timer again. reference steps a second instance as often, and sameFrame compares the two.
const wchar_t className[] = L"ZintraMonitorInstancesTest";
constexpr DWORD testSeed = 4242;

std::vector<ListedMonitor> standInMonitors;
// Writes at most the given number of entries and returns how many it wrote; monitors beyond that
// are left out.
int listStandIns(ListedMonitor* monitors, int most)
{
    int count = 0;
    for (const ListedMonitor& m : standInMonitors)
        if (count < most)
            monitors[count++] = m;
    return count;
}
// A constant clock makes the seeds predictable: the first instance is expected to run exactly this
// value.
DWORD WINAPI fixedSeed() { return testSeed; }
// Answers the same point at each read, so a real mouse move during a test shows no distance that
// would close the full-screen window.
BOOL WINAPI stillCursor(POINT* at)
{
    *at = POINT{5, 5};
    return TRUE;
}

// Turns a palette index into the value grabPixels gives for it, with red in bits 16 to 23. An
// entry of 0x10, 0x20, 0x30 becomes 0x102030.
uint32_t shownColour(uint8_t index)
{
    return uint32_t(saverPalette()[index][2]) | uint32_t(saverPalette()[index][1]) << 8 |
           uint32_t(saverPalette()[index][0]) << 16;
}

struct MonitorInstances : ::testing::Test {
    TestSaver saver;
    RunningSaver& runningSaver = saver.record();
    HWND window = nullptr;
    PictureSheet sheet = {};

    void SetUp() override
    {
        saver.platform.listMonitors = listStandIns;
        saver.platform.now = fixedSeed;
        saver.platform.readCursor = stillCursor;
        runningSaver.host.fullScreen = true;
        deleteSettingsKey();
        // ObjType is a mask with one bit for each picture kind, and 0x1fff sets bits 0 to 12.
        // Stored before the window is made, because creation reads the settings.
        storeSettings({{L"ObjNum", 20}, {L"ObjType", 0x1fff}, {L"Mirage", 1}, {L"DispZintraLogo", 1}});
        registerWindowClass(className, SaverProc, CS_OWNDC | CS_HREDRAW | CS_VREDRAW);
        // The reference instances draw from this sheet, which is separate from the one the
        // window's session holds, so it must last until they are released.
        ASSERT_TRUE(unpackSheet(sheet));
    }
    void TearDown() override
    {
        if (window && IsWindow(window))
            DestroyWindow(window);
        // Destroying a saver window posts WM_QUIT, which must not be left in the queue for the
        // next test.
        pumpMessages(0);
        releaseSheet(sheet);
        deleteSettingsKey();
    }
    // The saver window over the box around the stand-in monitors, ticks stopped.
    bool open(RECT box)
    {
        window = CreateWindowExW(WS_EX_TOPMOST, className, L"monitors", WS_POPUP | WS_VISIBLE, box.left, box.top,
                                 box.right - box.left, box.bottom - box.top, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), &runningSaver);
        if (!window)
            return false;
        // Stopped before any message is pumped: a timer tick in the wait below would step the
        // instances and put them ahead of the reference's count.
        KillTimer(window, frameTimerId);
        pumpMessages(100);
        return true;
    }
    // Sending runs the window procedure before it returns, so all the frames are composed when
    // this ends, with no timer involved.
    void tick(int count)
    {
        for (int i = 0; i < count; ++i)
            SendMessageW(window, WM_TIMER, frameTimerId, 0);
    }
    // The instance a monitor should run, stepped as often as the window's were.
    bool reference(Saver& saver, uint32_t seed, int width, int height, int ticks)
    {
        // Takes the settings the window really loaded, so seed, size and tick count are what the
        // comparison tests. The caller releases the saver it gets.
        const RunningSaver& r = runningSaver;
        if (!makeSaver(saver, sheet, r.session.settings, seed, width, height))
            return false;
        for (int t = 0; t < ticks; ++t)
            composeNextFrame(saver);
        return true;
    }
};

bool sameFrame(const Saver& a, const Saver& b)
{
    // Sizes come first, since the loop below would read past the end of a smaller second canvas.
    if (a.internals.canvas.width != b.internals.canvas.width || a.internals.canvas.height != b.internals.canvas.height)
        return false;
    // Rows are found through each canvas's own pitch and compared over the width alone, so bytes
    // between the width and the pitch do not count.
    for (int32_t y = 0; y < a.internals.canvas.height; ++y)
        if (std::memcmp(a.internals.canvas.framePixels + size_t(y) * a.internals.canvas.pitch,
                        b.internals.canvas.framePixels + size_t(y) * b.internals.canvas.pitch, size_t(a.internals.canvas.width)) != 0)
            return false;
    return true;
}

}  // namespace

TEST_F(MonitorInstances, EachMonitorRunsItsOwnInstanceAtItsPlaceAndScale)
{
    // Each monitor's expected scale, client size and seed, worked out by hand.
    struct Expected {
        // A whole number: 96 and 120 dpi both give 1, and 192 gives 2. The sides are the monitor's
        // divided by it and rounded up, so 2561 by 1601 at scale 2 becomes 1281 by 801.
        int32_t scale;
        int32_t width;
        int32_t height;
        uint32_t seed;
    };
    // Monitor i gets the first seed plus i times this, wrapping at 32 bits. For i = 2 the product
    // wraps to 0x3C6EF372, and adding 4242 gives 0x3C6F0404.
    constexpr uint32_t step = 0x9E3779B9u;
    const struct {
        const char* name;
        RECT box;  // the virtual screen the window covers
        std::vector<ListedMonitor> monitors;
        std::vector<Expected> expected;
    } layouts[] = {
        {"two side by side", {0, 0, 2048, 768}, {{{0, 0, 1024, 768}, 96}, {{1024, 0, 1024, 768}, 96}},
         {{1, 1024, 768, testSeed}, {1, 1024, 768, testSeed + step}}},
        {"left of and above the primary",
         {-1280, -768, 1024, 1024},
         {{{0, 0, 1024, 768}, 96}, {{-1280, 0, 1280, 1024}, 120}, {{0, -768, 1024, 768}, 96}},
         {{1, 1024, 768, testSeed}, {1, 1280, 1024, testSeed + step}, {1, 1024, 768, testSeed + 2 * step}}},
        {"one at 200 %", {0, 0, 2560, 1600}, {{{0, 0, 2560, 1600}, 192}}, {{2, 1280, 800, testSeed}}},
        {"mixed scales, a side rounded up", {0, 0, 4481, 1601},
         {{{0, 0, 2561, 1601}, 192}, {{2561, 0, 1920, 1080}, 96}},
         {{2, 1281, 801, testSeed}, {1, 1920, 1080, testSeed + step}}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        standInMonitors = layout.monitors;
        ASSERT_TRUE(open(layout.box));
        // Must hold before the loop below indexes the instances and presenters by monitor.
        ASSERT_EQ(runningSaver.session.count, int32_t(layout.monitors.size()));
        tick(30);
        for (size_t i = 0; i < layout.monitors.size(); ++i) {
            const ScreenRect& m = layout.monitors[i].rect;
            const Expected& e = layout.expected[i];
            const GdiPresenter& gdi = runningSaver.gdi[i];
            EXPECT_EQ(gdi.scale, e.scale) << i;
            // Origins count from the window's corner, in unscaled pixels. With the box starting at
            // -1280, -768, the primary at 0, 0 lies 1280 across and 768 down.
            EXPECT_EQ(gdi.origin.x, m.x - layout.box.left) << i;
            EXPECT_EQ(gdi.origin.y, m.y - layout.box.top) << i;
            Saver expected = {};
            ASSERT_TRUE(reference(expected, e.seed, e.width, e.height, 30));
            EXPECT_TRUE(sameFrame(runningSaver.session.instances[i].saver, expected)) << "monitor " << i << " differs from its own instance";
            releaseSaver(expected);
        }
        // The next layout opens on the same record, so this window has to give up its session
        // first.
        DestroyWindow(window);
        window = nullptr;
        pumpMessages(0);
    }
}

TEST_F(MonitorInstances, ShowsEachMonitorsFrameAndBlackWhereNoMonitorIs)
{
    // Fits the test display: a 640x480 monitor and a 384x768 one beside it, with a
    // 640x288 corner that no monitor shows.
    standInMonitors = {{{0, 0, 640, 480}, 96}, {{640, 0, 384, 768}, 96}};
    ASSERT_TRUE(open(RECT{0, 0, 1024, 768}));
    ASSERT_EQ(runningSaver.session.count, 2);
    int drawnInGap = 0;
    for (int round = 0; round < 10; ++round) {
        tick(20);
        const std::vector<uint32_t> pixels = grabPixels(window, 1024, 768);
        const Saver& first = runningSaver.session.instances[0].saver;
        int wrong = 0;
        // This monitor sits at the window's corner at scale 1, so window and canvas coordinates
        // agree and differ only in row length: 1024 in the grab, the pitch in the canvas.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                wrong += pixels[size_t(y) * 1024 + x] != shownColour(first.internals.canvas.framePixels[y * first.internals.canvas.pitch + x]);
        EXPECT_EQ(wrong, 0) << "round " << round;
        for (int y = 480; y < 768; ++y)
            for (int x = 0; x < 640; ++x)
                drawnInGap += pixels[size_t(y) * 1024 + x] != 0;
    }
    EXPECT_EQ(drawnInGap, 0) << "pixels drawn where no monitor is";
}

TEST_F(MonitorInstances, TicksStopWhileTheDisplaySleepsAndGoOnAfter)
{
    // The monitor's power notices, as Vista and 7 send them.
    saver.platform.sessionDisplayStatusKnown = +[] { return false; };
    standInMonitors = {{{0, 0, 1024, 768}, 96}};
    ASSERT_TRUE(open(RECT{0, 0, 1024, 768}));
    // open stopped the timer, but this test is about the real one, so it is started again with the
    // saver's own period.
    SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
    pumpMessages(200);
    // Sends a power notice carrying the state: 0 is off, 1 on and 2 dimmed. The structure declares
    // a single byte of data, so the extra bytes make sure a DWORD fits. The notice can live on the
    // stack because the send returns only once it is handled.
    auto displayState = [this](DWORD state) {
        struct {
            POWERBROADCAST_SETTING head;
            BYTE rest[sizeof(DWORD)];
        } notice = {};
        notice.head.PowerSetting = monitorPowerOn;
        notice.head.DataLength = sizeof(DWORD);
        std::memcpy(notice.head.Data, &state, sizeof state);
        return SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&notice));
    };
    // Returns a copy, so a position taken earlier stays as it was while the instance moves on.
    auto actorAt = [this] { return runningSaver.session.instances[0].saver.internals.actors[0]; };

    EXPECT_EQ(displayState(2), TRUE);  // dimmed: goes on
    const Actor beforeDim = actorAt();
    pumpMessages(200);
    EXPECT_NE(actorAt().x, beforeDim.x) << "dimmed, the saver goes on";

    EXPECT_EQ(displayState(0), TRUE);
    pumpMessages(50);  // a tick already queued is dropped
    const Actor asleep = actorAt();
    pumpMessages(400);
    EXPECT_EQ(actorAt().x, asleep.x) << "no frame is composed while the display is off";
    EXPECT_EQ(actorAt().y, asleep.y);
    ASSERT_TRUE(IsWindow(window)) << "the display going off never closes the saver";
    EXPECT_FALSE(KillTimer(window, frameTimerId)) << "the timer is stopped";

    // Awake: the screen gets the whole frame at once, and the motion goes on from there.
    HDC dc = GetDC(window);
    // Blanks the window, so a whole picture in the grab below can only have been drawn on waking.
    PatBlt(dc, 0, 0, 1024, 768, BLACKNESS);
    ReleaseDC(window, dc);
    EXPECT_EQ(displayState(1), TRUE);
    const Saver& shown = runningSaver.session.instances[0].saver;
    const std::vector<uint32_t> pixels = grabPixels(window, 1024, 768);
    int wrong = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            wrong += pixels[size_t(y) * 1024 + x] != shownColour(shown.internals.canvas.framePixels[y * shown.internals.canvas.pitch + x]);
    EXPECT_EQ(wrong, 0) << "the first picture after waking is the whole frame";
    // Also holds the shown instance still while the reference catches up with it below.
    EXPECT_TRUE(KillTimer(window, frameTimerId)) << "the timer runs again";
    // Count the ticks so far against an instance of the same seed stepped as often.
    int ticks = 0;
    Saver expected = {};
    ASSERT_TRUE(makeSaver(expected, sheet, runningSaver.session.settings, testSeed, 1024, 768));
    // How often the real timer fired is not known, so the reference is stepped until its frame
    // matches. The limit ends the search if no match comes.
    while (ticks < 2000 && !sameFrame(expected, shown)) {
        composeNextFrame(expected);
        ++ticks;
    }
    EXPECT_TRUE(sameFrame(expected, shown)) << "the motion went on from where it stopped";
    // Five more steps on both sides show that the whole state agrees, not just one picture.
    tick(5);
    for (int t = 0; t < 5; ++t)
        composeNextFrame(expected);
    EXPECT_TRUE(sameFrame(expected, shown));
    releaseSaver(expected);
}

namespace {
DWORD seedCalls = 0;
// Gives 4242 at the first call, 5242 at the second and so on, so a rebuild that read the clock
// again would run a different seed.
DWORD WINAPI countingSeed() { return testSeed + 1000 * seedCalls++; }
}  // namespace

// The displays changing builds every instance again, from the seed the run began with.
TEST_F(MonitorInstances, ARebuildKeepsTheRunsSeed)
{
    seedCalls = 0;
    saver.platform.now = countingSeed;
    standInMonitors = {{{0, 0, 640, 480}, 96}, {{640, 0, 384, 768}, 96}};
    ASSERT_TRUE(open(RECT{0, 0, 1024, 768}));
    tick(10);
    // The list changes before the message, because the rebuild reads it while handling
    // WM_DISPLAYCHANGE.
    standInMonitors = {{{0, 0, 640, 480}, 96}};
    ASSERT_EQ(SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(640, 480)), 0);
    // The rebuild may have started the timer again, and only the ticks sent below should count.
    KillTimer(window, frameTimerId);
    ASSERT_EQ(runningSaver.session.count, 1);
    tick(25);
    Saver expected = {};
    // Stepped 25 times, not 35: the rebuilt instance starts from its first frame, and the 10 ticks
    // before the change are gone.
    ASSERT_TRUE(reference(expected, testSeed, 640, 480, 25));
    EXPECT_TRUE(sameFrame(runningSaver.session.instances[0].saver, expected)) << "the rebuilt instance runs the run's seed";
    releaseSaver(expected);
}
