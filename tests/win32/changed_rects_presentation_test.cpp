// The presentation of what changed, read back from a real window: after many ticks,
// and after the window was covered and uncovered, the window shows pixel for pixel
// the frame zintra-render draws for the same seed and settings.
#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <string>
#include <vector>

#include "engine/saver_internals.h"
#include "win32/saver_proc_win32.h"
#include "win32/default_saver_proc_win32.h"
#include "tests/win32/reference_frames_win32.h"
#include "tests/win32/test_support_win32.h"

namespace {

DWORD fixedSeed = 0;
DWORD WINAPI fixedSeedSource() { return fixedSeed; }

const wchar_t className[] = L"ZintraChangedRectsTest";

struct Comparison {
    int wrongInPictures = 0;   // where the frame has a picture, the window shows otherwise
    int staleBackground = 0;   // where the frame has only background, the window does not
};

struct ChangedRectsPresentation : ::testing::Test {
    TestSaver saver;
    RunningSaver& runningSaver = saver.record();
    HWND window = nullptr;
    ReferenceCase c;
    ReferenceFrame reference;

    void SetUp() override
    {
        saver.platform.now = fixedSeedSource;
        // The host's class styles: its own device context keeps the palette selected,
        // and painting must still get the whole frame through it.
        registerWindowClass(className, SaverProc, CS_OWNDC | CS_HREDRAW | CS_VREDRAW);
    }
    void TearDown() override
    {
        if (window)
            DestroyWindow(window);
        pumpMessages(0);
        deleteSettingsKey();
    }
    // A saver window for the case with its timer stopped, so that only the ticks sent
    // here run.
    bool open(const ReferenceCase& which)
    {
        c = which;
        if (!readReference(c.name, reference))
            return false;
        storeSettings({{L"ObjNum", c.count}, {L"ObjType", c.kinds}, {L"Mirage", c.trail}, {L"DispZintraLogo", c.logo}});
        fixedSeed = c.seed;
        window = CreateWindowExW(WS_EX_TOPMOST, className, L"changed areas", WS_POPUP | WS_VISIBLE, 0, 0, c.width,
                                 c.height, nullptr, nullptr, GetModuleHandleW(nullptr), &runningSaver);
        if (!window)
            return false;
        KillTimer(window, frameTimerId);
        pumpMessages(100);
        return runningSaver.session.instances[0].saver.internals.canvas.width == reference.width && runningSaver.session.instances[0].saver.internals.canvas.height == reference.height && !runningSaver.session.instances[0].saver.internals.canvas.stretched;
    }
    void tick(int count)
    {
        for (int i = 0; i < count; ++i)
            SendMessageW(window, WM_TIMER, frameTimerId, 0);
    }
    Comparison compareWithReference()
    {
        const std::vector<uint32_t> shown = grabPixels(window, c.width, c.height);
        Comparison result;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (shown[size_t(y) * c.width + x] == reference.colourAt(x, y))
                    continue;
                const bool background =
                    reference.indices[size_t(y) * c.width + x] == runningSaver.session.instances[0].saver.internals.canvas.background[size_t(y) * runningSaver.session.instances[0].saver.internals.canvas.pitch + x];
                ++(background ? result.staleBackground : result.wrongInPictures);
            }
        return result;
    }
    void close()
    {
        DestroyWindow(window);
        window = nullptr;
        pumpMessages(0);
    }
};

}  // namespace

TEST_F(ChangedRectsPresentation, WindowShowsTheRenderToolsFrameAfterManyTicks)
{
    const std::vector<ReferenceCase> cases = referenceCases();
    ASSERT_GE(cases.size(), 3u) << "no reference frames in " << referenceDirectory();
    for (const ReferenceCase& which : cases) {
        // Cases of a scale or larger than the display are for the full-screen runs.
        if (which.scale != 1 || which.width > GetSystemMetrics(SM_CXSCREEN) ||
            which.height > GetSystemMetrics(SM_CYSCREEN))
            continue;
        ASSERT_TRUE(open(which)) << which.name;
        tick(c.ticks);
        const Comparison differences = compareWithReference();
        // Pixels outside the current pictures that still show an earlier picture or
        // trail are counted apart from wrong pixels inside them.
        EXPECT_EQ(differences.staleBackground, 0) << c.name;
        EXPECT_EQ(differences.wrongInPictures, 0) << c.name;
        close();
    }
}

TEST_F(ChangedRectsPresentation, CoveredAndUncoveredWindowStillShowsTheFrame)
{
    const std::vector<ReferenceCase> cases = referenceCases();
    ASSERT_FALSE(cases.empty()) << "no reference frames in " << referenceDirectory();
    // The fewest pictures: most of the covered area then lies outside what the ticks send.
    const ReferenceCase* fewest = &cases.front();
    for (const ReferenceCase& which : cases)
        if (which.count < fewest->count)
            fewest = &which;
    ASSERT_TRUE(open(*fewest));
    tick(c.ticks - 1);
    const RECT covered = {c.width / 4, c.height / 4, c.width * 3 / 4, c.height * 2 / 3};
    HWND cover = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, covered.left, covered.top,
                                 covered.right - covered.left, covered.bottom - covered.top, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(cover, nullptr);
    pumpMessages(100);
    DestroyWindow(cover);
    // Where nothing keeps a window's covered pixels, what shows there afterwards is
    // whatever the cover left, and the system asks the window to paint it: do both.
    HDC deviceContext = GetDC(window);
    PatBlt(deviceContext, covered.left, covered.top, covered.right - covered.left, covered.bottom - covered.top,
           WHITENESS);
    ReleaseDC(window, deviceContext);
    InvalidateRect(window, &covered, FALSE);
    pumpMessages(100);
    tick(1);
    const Comparison differences = compareWithReference();
    EXPECT_EQ(differences.staleBackground + differences.wrongInPictures, 0);
}
