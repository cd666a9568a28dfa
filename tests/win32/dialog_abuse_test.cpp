// The settings dialog handled roughly, as an impatient user would: pasted text of every
// kind, rapid clicks and double clicks on every box, the spin pressed far past both ends,
// OK at each end of the range. The stored values are always ones the documentation names.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

#include "tests/win32/dialog_driver_win32.h"

using namespace dialog_driver;

namespace {

struct ConfigDialogAbuse : ::testing::Test {
    void SetUp() override { deleteSettingsKey(); }
    void TearDown() override { deleteSettingsKey(); }
};

// Puts the text on the clipboard and pastes it over the field's whole content, as
// Ctrl+A, Ctrl+V would.
void pasteIntoCount(HWND dialog, const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(dialog));
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(memory, nullptr);
    memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();
    HWND field = item(dialog, IDC_COUNT);
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, WM_PASTE, 0, 0);
}

// A left click at the middle of OK, delivered where the system delivers a mouse click:
// to the window under the point, which is never a disabled one (a disabled OK leaves
// the click to the dialog itself). A dialog still open afterwards is cancelled.
void clickAtOkThenCancel(HWND dialog)
{
    RECT area;
    GetWindowRect(item(dialog, IDOK), &area);
    POINT at = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    HWND target = WindowFromPoint(at);
    ASSERT_TRUE(target == item(dialog, IDOK) || target == dialog);
    ScreenToClient(target, &at);
    SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    if (IsWindow(dialog) && IsWindowVisible(dialog))
        click(dialog, IDCANCEL);
}

// What the store holds after the dialog ended, or nothing.
struct Stored {
    bool present;
    DWORD pictureCount, objType, trail, showLogo;
};

Stored stored()
{
    const StoredValue n = readStored(L"ObjNum"), t = readStored(L"ObjType"), m = readStored(L"Mirage"),
                      l = readStored(L"DispZintraLogo");
    return {n.present && t.present && m.present && l.present, n.value, t.value, m.value, l.value};
}

void expectWithinRange(const Stored& s)
{
    ASSERT_TRUE(s.present);
    EXPECT_GE(s.pictureCount, 1u);
    EXPECT_LE(s.pictureCount, 20u);
    EXPECT_EQ(s.objType & ~0x1FFFu, 0u) << "only the thirteen flag bits";
    EXPECT_NE(s.objType & 0x0FFFu, 0u) << "at least one kind";
    EXPECT_LE(s.trail, 1u);
    EXPECT_LE(s.showLogo, 1u);
}

}  // namespace

// Pasted text is cut to the field's two characters. OK is open exactly when those read
// as 1 to 20, and then stores what they read as; otherwise pressing it does nothing and
// the dialog ends by Cancel with nothing stored.
TEST_F(ConfigDialogAbuse, PastedTextStoresOnlyACountFromOneToTwenty)
{
    const struct {
        const wchar_t* pasted;
        const wchar_t* shown;  // the field filters typing, not pasting
        DWORD stored;          // 0: OK stays disabled
    } cases[] = {
        {L"-5", L"-5", 0},
        {L"abc", L"ab", 0},
        {L"007", L"00", 0},
        {L" 5", L" 5", 5},
        {L"5 ", L"5 ", 5},
        {L"123456789012345678901234567890", L"12", 12},
        {L"7x", L"7x", 7},
        {L"x7", L"x7", 0},
        {L"20", L"20", 20},
        {L"21", L"21", 0},
        {L"\x0661\x0662", L"\x0661\x0662", 0},  // digits of another script
        {L"", L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pasted)));
        deleteSettingsKey();
        std::wstring shown;
        bool okOpen = false;
        const INT_PTR result = runModal([&](HWND dialog) {
            pasteIntoCount(dialog, c.pasted);
            shown = countText(dialog);
            okOpen = okEnabled(dialog);
            clickAtOkThenCancel(dialog);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(okOpen, c.stored != 0) << "shown: " << testing::PrintToString(shown);
        if (c.stored) {
            EXPECT_EQ(result, IDOK);
            expectWithinRange(stored());
            EXPECT_EQ(stored().pictureCount, c.stored);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_FALSE(readStored(L"ObjNum").present);
        }
    }
}

// Every box clicked and double-clicked in a long random run: after each action the
// "all" box is ticked exactly when the twelve are (the record started from the
// defaults), OK is open exactly when a kind is ticked, and OK stores the boxes' ticks.
TEST_F(ConfigDialogAbuse, RapidTogglingKeepsEveryFlagInStepWithItsBox)
{
    int boxes[std::size(dialog_driver::kindBoxIds) + 2];
    std::copy(std::begin(dialog_driver::kindBoxIds), std::end(dialog_driver::kindBoxIds), boxes);
    boxes[std::size(dialog_driver::kindBoxIds)] = IDC_MIRAGE;
    boxes[std::size(dialog_driver::kindBoxIds) + 1] = IDC_DISP_LOGO;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        deleteSettingsKey();
        DWORD mask = 0, trail = 0, logo = 0;
        const INT_PTR result = runModal([&](HWND dialog) {
            std::mt19937 random(seed);
            for (int action = 0; action < 250; ++action) {
                const int id = boxes[random() % (sizeof boxes / sizeof boxes[0])];
                HWND box = item(dialog, id);
                const bool before = ticked(dialog, id);
                if (random() % 4 == 0) {
                    // A double click is two clicks to a box without BS_NOTIFY.
                    SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
                    SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
                    SendMessageW(box, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
                    SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
                    ASSERT_EQ(ticked(dialog, id), before) << "box " << id << " after a double click";
                } else {
                    click(dialog, id);
                    ASSERT_NE(ticked(dialog, id), before) << "box " << id;
                }
                const DWORD boxesTicked = tickedMask(dialog);
                ASSERT_EQ((boxesTicked & 0x1000) != 0, (boxesTicked & 0x0FFF) == 0x0FFF) << "action " << action;
                ASSERT_EQ(okEnabled(dialog), (boxesTicked & 0x0FFF) != 0) << "action " << action;
            }
            if ((tickedMask(dialog) & 0x0FFF) == 0)
                click(dialog, IDC_KIND_WATERMELON);
            mask = tickedMask(dialog);
            trail = ticked(dialog, IDC_MIRAGE);
            logo = ticked(dialog, IDC_DISP_LOGO);
            clickAtOkThenCancel(dialog);
        });
        ASSERT_EQ(result, IDOK);
        const Stored s = stored();
        expectWithinRange(s);
        EXPECT_EQ(s.objType, mask);
        EXPECT_EQ(s.trail, trail);
        EXPECT_EQ(s.showLogo, logo);
        EXPECT_EQ(s.pictureCount, 1u);
    }
}

// The spin pressed thirty times past each end stops there, and OK stores that end.
TEST_F(ConfigDialogAbuse, SpinFarPastEitherEndStoresThatEnd)
{
    const struct {
        WORD key;
        DWORD stored;
    } cases[] = {{VK_UP, 20}, {VK_DOWN, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeSettings({{L"ObjNum", 10}});
        std::wstring shown;
        const INT_PTR result = runModal([&](HWND dialog) {
            for (int press = 0; press < 30; ++press)
                pressInCount(dialog, c.key);
            shown = countText(dialog);
            clickAtOkThenCancel(dialog);
        });
        EXPECT_EQ(shown, std::to_wstring(c.stored));
        ASSERT_EQ(result, IDOK);
        expectWithinRange(stored());
        EXPECT_EQ(stored().pictureCount, c.stored);
    }
}

// Typed just inside and just outside each end: OK stores 1 and 20, and is closed to
// 0 and 21, whose dialog ends by Cancel with the stored count untouched.
TEST_F(ConfigDialogAbuse, OkAtEachEdgeOfTheRange)
{
    const struct {
        const wchar_t* typed;
        DWORD stored;  // 0: OK stays disabled
    } cases[] = {{L"1", 1}, {L"20", 20}, {L"0", 0}, {L"21", 0}, {L"01", 1}, {L"99", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        storeSettings({{L"ObjNum", 6}, {L"ObjType", 0x801}});
        bool okOpen = false;
        const INT_PTR result = runModal([&](HWND dialog) {
            setCount(dialog, L"");
            typeIntoCount(dialog, c.typed);
            okOpen = okEnabled(dialog);
            clickAtOkThenCancel(dialog);
        });
        EXPECT_EQ(okOpen, c.stored != 0);
        EXPECT_EQ(result, c.stored ? IDOK : IDCANCEL);
        EXPECT_EQ(readStored(L"ObjNum").value, c.stored ? c.stored : 6u);
        EXPECT_EQ(readStored(L"ObjType").value, 0x801u);
    }
}
