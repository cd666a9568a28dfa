// Creation when the scratch heap refuses a block: the window is not made, the heap
// is gone, and nothing is left ticking; the same for the creation again that follows
// a display change, which ends the full-screen run with -1. A stand-in heap that
// grants a set number of blocks takes the platform heap's place in this program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "win32/saver_proc_win32.h"
#include "engine/saver_internals.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/saver_host_win32.h"
#include "tests/win32/test_support_win32.h"

namespace {
int blocksGranted = 0;
int blocksAllowed = 0;
int liveHeaps = 0;
int heapsDestroyed = 0;
}  // namespace

bool createScratchHeap(ScratchHeap& heap)
{
    if (!heap.state) {
        heap.state = new std::vector<void*>;
        ++liveHeaps;
    }
    return true;
}

void* scratchAlloc(ScratchHeap& heap, uint32_t n)
{
    createScratchHeap(heap);
    if (blocksGranted == blocksAllowed)
        return nullptr;
    ++blocksGranted;
    void* block = std::calloc(1, scratchBlockSize(n));
    static_cast<std::vector<void*>*>(heap.state)->push_back(block);
    return block;
}

void destroyScratchHeap(ScratchHeap& heap)
{
    if (!heap.state)
        return;
    auto* blocks = static_cast<std::vector<void*>*>(heap.state);
    for (void* block : *blocks)
        std::free(block);
    delete blocks;
    heap.state = nullptr;
    --liveHeaps;
    ++heapsDestroyed;
}

TEST(SaverCreationFailure, AMissingBlockFailsTheWindowAndReleasesTheHeap)
{
    deleteSettingsKey();
    ASSERT_TRUE(registerWindowClass(L"ZintraInitFailureTest", SaverProc));

    // The blocks in creation order: sheet, frame, actors, background.
    for (int allowed = 0; allowed <= 4; ++allowed) {
        blocksAllowed = allowed;
        blocksGranted = 0;
        heapsDestroyed = 0;
        TestSaver saver;
        HWND window = CreateWindowExW(0, L"ZintraInitFailureTest", L"saver", WS_POPUP, 0, 0, 800, 600, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), &saver.record());
        if (allowed < 4) {
            EXPECT_EQ(window, nullptr) << allowed << " blocks granted";
            EXPECT_EQ(liveHeaps, 0) << allowed << " blocks granted";
            EXPECT_GE(heapsDestroyed, 1) << allowed << " blocks granted";
            EXPECT_EQ(blocksGranted, allowed);
        } else {
            ASSERT_NE(window, nullptr) << "four blocks are all a saver needs";
            EXPECT_EQ(liveHeaps, 2) << "the sheet's and the instance's";
            EXPECT_TRUE(KillTimer(window, frameTimerId));
            DestroyWindow(window);
            EXPECT_EQ(liveHeaps, 0);
        }
        pumpMessages(30);
    }
    deleteSettingsKey();
}

TEST(SaverCreationFailure, ADisplayChangeThatCannotBuildAgainEndsTheRunWithMinusOne)
{
    deleteSettingsKey();
    // After the first creation's four blocks, the rebuild gets `again` of its three: the
    // sheet is kept, the instance is made anew.
    for (int again = 0; again <= 3; ++again) {
        blocksAllowed = 4;
        blocksGranted = 0;
        bool nothingLeft = false;  // to draw from, after the rebuild
        scriptLoop({[again, &nothingLeft] {
                        HWND window = saverWindowOfThisThread(L"Screen Saver");
                        if (!window)
                            return false;
                        // The run's record outlives its window until the run returns.
                        const RunningSaver* saver = runningSaverOf(window);
                        blocksAllowed = blocksGranted + again;
                        SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
                        nothingLeft = saver->session.instances[0].saver.internals.canvas.framePixels == nullptr;
                        return true;
                    },
                    [] {
                        // Only a rebuild that worked leaves a window to close.
                        HWND window = saverWindowOfThisThread(L"Screen Saver");
                        return window && PostMessageW(window, WM_CLOSE, 0, 0);
                    }},
                   200);
        const int exitCode = runFullScreen(GetModuleHandleW(nullptr), systemPlatform);
        stopScript();
        EXPECT_EQ(exitCode, again < 3 ? -1 : 0) << again << " blocks for the rebuild";
        EXPECT_EQ(saverWindowOfThisThread(L"Screen Saver"), nullptr) << again;
        EXPECT_EQ(liveHeaps, 0) << again;
        EXPECT_EQ(nothingLeft, again < 3) << again;
        pumpMessages(30);
    }
    deleteSettingsKey();
}
