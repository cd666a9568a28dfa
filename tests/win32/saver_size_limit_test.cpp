// The saver window at client areas whose canvas buffers cannot be sized safely (a
// virtual screen of many large monitors): creation fails cleanly and keeps nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/saver_internals.h"
#include "win32/saver_proc_win32.h"
#include "tests/win32/test_support_win32.h"

namespace {

const wchar_t saverClassName[] = L"ZintraSizeLimitSaver";
const wchar_t plainClassName[] = L"ZintraSizeLimitPlain";

void registerClasses()
{
    (void)registerWindowClass(saverClassName, SaverProc);
    (void)registerWindowClass(plainClassName, DefWindowProcW);
}

HWND createPopup(const wchar_t* className, int width, int height, RunningSaver* saver = nullptr)
{
    return CreateWindowExW(0, className, L"saver", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), saver);
}

DWORD heapCount() { return GetProcessHeaps(0, nullptr); }

}  // namespace

TEST(SaverSizeLimit, ClientAreaBeyondTheLargestCanvasFailsCreation)
{
    registerClasses();
    TestSaver saver;
    RunningSaver& runningSaver = saver.record();
    const struct {
        int width, height;
    } cases[] = {{65536, 32768}, {65540, 32767}, {100000, 40000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The platform gives a plain window of that size that client area, so the
        // saver's window sees it too.
        HWND plain = createPopup(plainClassName, c.width, c.height);
        ASSERT_NE(plain, nullptr);
        RECT client = {};
        GetClientRect(plain, &client);
        DestroyWindow(plain);
        ASSERT_EQ(client.right, c.width);
        ASSERT_EQ(client.bottom, c.height);

        deleteSettingsKey();
        const DWORD heapsBefore = heapCount();
        EXPECT_EQ(createPopup(saverClassName, c.width, c.height, &runningSaver), nullptr) << "WM_CREATE must answer -1";
        EXPECT_EQ(heapCount(), heapsBefore) << "the scratch heap is gone again";
        EXPECT_EQ(runningSaver.session.instances[0].saver.internals.canvas.framePixels, nullptr);
        EXPECT_EQ(runningSaver.session.instances[0].saver.internals.canvas.background, nullptr);
    }
    // Just inside the limit on one side and small on the other, creation succeeds.
    HWND window = createPopup(saverClassName, 65536, 600, &runningSaver);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(runningSaver.session.instances[0].saver.internals.canvas.width, 65536);
    if (window)
        DestroyWindow(window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    deleteSettingsKey();
}
