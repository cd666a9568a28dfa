// The settings dialog driven through its real template: opening state, the OK rule,
// kind and "all" boxes, the spin control, and what OK, Cancel, Escape and the close box store.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/win32/dialog_driver_win32.h"

using namespace dialog_driver;

namespace {

// Bit 0 of the kind mask. With no settings stored, this is the whole selection the dialog opens
// with and the one OK writes back.
constexpr DWORD crestOnly = 0x0001;
// Bits 0 to 11, one for each kind box in the order of kindBoxIds, without the "all" box.
constexpr DWORD allKindBoxes = 0x0FFF;
// The twelve kind bits plus bit 12 (0x1000) for the "all" box, which is stored and shown as a flag
// of its own.
constexpr DWORD allKindsAndAllBox = 0x1FFF;

// The tests share one settings key, so it is removed before and after each of them. TearDown also
// runs when a fatal assertion leaves a test early, so no record leaks into the next test. Runs
// that use the same key must not overlap.
struct ConfigDialogFixture : ::testing::Test {
    void SetUp() override { deleteSettingsKey(); }
    void TearDown() override { deleteSettingsKey(); }
};

// ---------------------------------------------------------------- opening

struct ConfigDialogOpening : ConfigDialogFixture {};

// SetUp has just removed the key, so these values come from the dialog's own defaults: count 1,
// the first kind, trail off, logo on. That combination already satisfies the OK rule.
TEST_F(ConfigDialogOpening, WithNothingStoredShowsTheDefaults)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    EXPECT_EQ(countText(dialog.window), L"1");
    EXPECT_EQ(tickedMask(dialog.window), crestOnly);
    EXPECT_FALSE(ticked(dialog.window, IDC_MIRAGE));
    EXPECT_TRUE(ticked(dialog.window, IDC_DISP_LOGO));
    EXPECT_TRUE(okEnabled(dialog.window));
}

TEST_F(ConfigDialogOpening, ShowsTheStoredRecord)
{
    // The rows fix how odd records load. A count of 21 falls back to 1 and is not clamped to 20.
    // Bit 12 beside missing kinds is shown as stored, not corrected. Bits above 12 are dropped:
    // 0xFFFFE004 & 0x1FFF leaves 0x0004.
    struct Case {
        const char* name;
        // A value missing from the list is expected to show its default, such as the ticked logo
        // in the last three rows.
        StoredValues stored;
        const wchar_t* count;
        DWORD boxes;  // bit i: box kindBoxIds[i] ticked
        bool trail;
        bool logo;
    } const cases[] = {
        {"everything on", {{L"ObjNum", 20}, {L"ObjType", 0x1FFF}, {L"Mirage", 1}, {L"DispZintraLogo", 1}},
         L"20", allKindsAndAllBox, true, true},
        {"logo off, two kinds", {{L"ObjNum", 7}, {L"ObjType", 0x90}, {L"Mirage", 0}, {L"DispZintraLogo", 0}},
         L"7", 0x90, false, false},
        {"count out of range", {{L"ObjNum", 21}, {L"ObjType", 0x801}}, L"1", 0x801, false, true},
        {"all box stored beside clear kinds", {{L"ObjType", 0x1003}}, L"1", 0x1003, false, true},
        {"high bits ignored", {{L"ObjType", 0xFFFFE004}}, L"1", 0x0004, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to replace the whole record, not merge into it: the second row stores a logo of
        // 0, and the third, which names no logo, expects the default 1.
        storeSettings(c.stored);
        ModelessDialog dialog;
        ASSERT_NE(dialog.window, nullptr);
        EXPECT_EQ(countText(dialog.window), c.count);
        EXPECT_EQ(tickedMask(dialog.window), c.boxes);
        EXPECT_EQ(ticked(dialog.window, IDC_MIRAGE), c.trail);
        EXPECT_EQ(ticked(dialog.window, IDC_DISP_LOGO), c.logo);
        EXPECT_TRUE(okEnabled(dialog.window));
    }
}

// Stored settings that cannot be read are said at opening, over the shown dialog, in
// its language, with the key and the reason; the dialog then shows the defaults and
// Cancel leaves the key as it was. A missing key, or one that may be read but not
// changed, opens without a word.
TEST_F(ConfigDialogOpening, SaysWhenTheStoredSettingsCannotBeRead)
{
    const struct {
        const char* name;
        bool store;
        // Denying KEY_SET_VALUE leaves the values readable, so the stored 7 is shown without a
        // message. Denying KEY_QUERY_VALUE blocks the read itself, so the default 1 is shown and a
        // message is due.
        DWORD denied;  // access the key's DACL denies, 0 for none
        bool reported;
        const wchar_t* count;
    } cases[] = {
        {"no key", false, 0, false, L"1"},
        {"readable", true, 0, false, L"7"},
        {"read only", true, KEY_SET_VALUE, false, L"7"},
        {"unreadable", true, KEY_QUERY_VALUE, true, L"1"},
    };
    const std::wstring format = dialogString(GetModuleHandleW(nullptr), IDS_LOAD_FAILED, dialogLanguage());
    // Just the first line is compared, because the text after it carries the key and the reason.
    // Were there no line break, find would give npos and substr would keep the whole text.
    const std::wstring opening = format.substr(0, format.find(L'\n'));
    // An empty opening would match any report, so a string that failed to load has to stop the
    // test here.
    ASSERT_GT(opening.size(), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row without a key, so that the result does not depend on the rows before it.
        deleteSettingsKey();
        if (c.store)
            storeSettings({{L"ObjNum", 7}, {L"ObjType", 0x90}});
        // Declared before the dialog so that it is destroyed after it: the denial outlasts the
        // dialog on every path, including the early continue, and is gone before the next row
        // deletes the key.
        std::unique_ptr<DeniedKey> denial;
        if (c.denied) {
            denial.reset(new DeniedKey(settingsKeyPath, c.denied));
            // If the denial did not take hold, the key would stay readable and the row would test
            // nothing.
            ASSERT_TRUE(denial->applied);
        }
        std::unique_ptr<ModelessDialog> dialog;
        // There is no owner window to name yet, hence the null. The dialog is created and its
        // messages are pumped inside the callback, so a box raised during either step is answered
        // and its text returned; no box gives an empty text.
        const AnsweredBox report = answerOwnedBox(nullptr, [&dialog] {
            dialog.reset(new ModelessDialog);
            pumpMessages(300);
        });
        ASSERT_NE(dialog->window, nullptr);
        EXPECT_EQ(report.text.empty(), !c.reported) << testing::PrintToString(report.text);
        EXPECT_EQ(countText(dialog->window), c.count);
        if (!c.reported)
            continue;
        EXPECT_TRUE(report.ownerShown) << "the message came before the dialog showed";
        EXPECT_EQ(report.text.compare(0, opening.size(), opening), 0) << testing::PrintToString(report.text);
        EXPECT_NE(report.text.find(L"HKEY_CURRENT_USER\\Software\\Quorvane\\ScreenSaver\\Zintra"), std::wstring::npos)
            << testing::PrintToString(report.text);
        // The reason is the system's words for the refusal, in either language it has.
        bool reasonGiven = false;
        // Language 0 lets the system pick the language by its own search order, which covers a
        // system without messages in the dialog's language.
        for (const LANGID language : {dialogLanguage(), LANGID(0)}) {
            // Zero-filled because FormatMessageW can fail for a language that is not installed;
            // the reason then reads as empty and is skipped below.
            wchar_t reason[256] = {};
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED,
                           language, reason, 256, nullptr);
            std::wstring words(reason);
            // System messages end in a line break, which the report may lay out differently, so
            // the trailing blanks and breaks are cut before searching.
            while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
                words.pop_back();
            // The emptiness check matters: searching for an empty string succeeds in any text and
            // would count as a reason given.
            reasonGiven = reasonGiven || (!words.empty() && report.text.find(words) != std::wstring::npos);
        }
        EXPECT_TRUE(reasonGiven) << testing::PrintToString(report.text);
        EXPECT_TRUE(IsWindowVisible(dialog->window)) << "the dialog stays open";
        click(dialog->window, IDCANCEL);
        // Access has to come back before the next line, since readStored could not query the value
        // while the denial stands.
        denial.reset();
        EXPECT_EQ(readStored(L"ObjNum").value, 7u) << "Cancel changed the stored settings";
    }
}

// Japanese for a Japanese user interface, English for any other; each run of these
// suites says which it set up, and the dialog must follow.
TEST_F(ConfigDialogOpening, SpeaksTheLanguageOfTheUserInterface)
{
    const bool japaneseInterface = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    // The variable is optional. When set, "ja" demands a Japanese interface and any other value
    // demands a different one, so a run whose language setup failed stops here instead of testing
    // the wrong language unnoticed.
    if (const char* promised = std::getenv("ZINTRA_UI_LANGUAGE")) {
        ASSERT_EQ(japaneseInterface, std::string(promised) == "ja") << "the run's LC_ALL did not reach Wine";
    }
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    wchar_t cancel[32] = {}, all[32] = {};
    GetDlgItemTextW(dialog.window, IDCANCEL, cancel, 32);
    GetDlgItemTextW(dialog.window, IDC_KIND_ALL, all, 32);
    EXPECT_STREQ(cancel, japaneseInterface ? L"ｷｬﾝｾﾙ" : L"Cancel");
    EXPECT_STREQ(all, japaneseInterface ? L"全て" : L"All");
    LOGFONTW font = {};
    // A dialog without a font of its own returns null from WM_GETFONT, and GetObjectW then fails.
    // The face name read back is the one requested at creation, not the font the system
    // substitutes for it.
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog.window, WM_GETFONT, 0, 0)), sizeof font, &font));
    EXPECT_STREQ(font.lfFaceName, japaneseInterface ? L"ＭＳ Ｐゴシック" : L"MS Shell Dlg");
}

TEST_F(ConfigDialogOpening, FieldTakesTwoCharactersAndTheSpinCoversOneToTwenty)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    // Two characters are enough for the largest count, 20.
    EXPECT_EQ(SendDlgItemMessageW(dialog.window, IDC_COUNT, EM_GETLIMITTEXT, 0, 0), 2);
    HWND spin = item(dialog.window, IDC_COUNT_SPIN);
    // The buddy link is what makes the spin write its steps into the count field.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), item(dialog.window, IDC_COUNT));
    // Both start at -1, outside the expected range, so a message that fills in nothing is caught.
    INT lowest = -1, highest = -1;
    SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lowest), reinterpret_cast<LPARAM>(&highest));
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 20);
}

TEST_F(ConfigDialogOpening, SpinSitsOnTheFieldsRightEdgeAndNarrowsIt)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    // The English field is wider, for that font's wider digits.
    const LONG fieldWidth = PRIMARYLANGID(dialogLanguage()) == LANG_JAPANESE ? 25 : 32;
    // Left, top, right and bottom in dialog units, as the template gives the field before the spin
    // is attached: for the Japanese width the right edge is 107 + 25 = 132, for the other 107 + 32
    // = 139.
    RECT templateField = {107, 17, 107 + fieldWidth, 17 + 12};
    // Dialog units depend on the dialog's font, so the conversion to pixels has to go through this
    // very window.
    MapDialogRect(dialog.window, &templateField);
    RECT field, spin;
    GetWindowRect(item(dialog.window, IDC_COUNT), &field);
    GetWindowRect(item(dialog.window, IDC_COUNT_SPIN), &spin);
    // GetWindowRect answers in screen coordinates, while the template rectangle is relative to the
    // client area. A RECT is passed as its two corner points, hence the count of 2.
    MapWindowPoints(nullptr, dialog.window, reinterpret_cast<POINT*>(&field), 2);
    MapWindowPoints(nullptr, dialog.window, reinterpret_cast<POINT*>(&spin), 2);
    std::printf("template field %ld..%ld, field %ld..%ld, spin %ld..%ld\n", templateField.left, templateField.right,
                field.left, field.right, spin.left, spin.right);
    EXPECT_EQ(field.left, templateField.left);
    // Attaching the spin takes its width from the right of the field, so the left edge stays and
    // the right edge moves inwards.
    EXPECT_LT(field.right, templateField.right);
    // Up-down controls overlap the buddy's border by up to two pixels.
    EXPECT_LE(spin.left, field.right);
    EXPECT_GE(spin.left, field.right - 2);
    // The spin fills the strip the field gave up, so together they end where the template put the
    // field's right edge, give or take two pixels.
    EXPECT_GE(spin.right, templateField.right - 2);
    EXPECT_LE(spin.right, templateField.right + 2);
}

TEST_F(ConfigDialogOpening, ModalRunFocusesOkFirst)
{
    // Both handles are taken inside the callback, because after runModal returns the dialog's
    // controls can no longer be looked up.
    HWND focused = nullptr, ok = nullptr;
    const INT_PTR result = runModal([&](HWND dialog) {
        focused = GetFocus();
        ok = item(dialog, IDOK);
        // Posted, not sent, so that the callback returns before the modal loop handles the command
        // and ends the dialog.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Without this check two null handles would compare equal below and pass.
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(focused, ok);
}

// ---------------------------------------------------------------- the OK rule

struct ConfigDialogOkRule : ConfigDialogFixture {};

TEST_F(ConfigDialogOkRule, CountFieldTextDecidesWhileAKindIsTicked)
{
    // The value decides, not the spelling: "01" reads as 1 and opens OK, while "00" reads as 0 and
    // closes it. The default kind stays ticked throughout, so the count alone settles the answer.
    struct Case {
        const wchar_t* text;
        bool ok;
    } const cases[] = {
        {L"", false},  {L"0", false},  {L"00", false}, {L"1", true},   {L"01", true},  {L"5", true},
        {L"9", true},  {L"19", true},  {L"20", true},  {L"21", false}, {L"55", false}, {L"99", false},
    };
    // One dialog serves all the texts, so OK also has to switch in both directions, for example
    // from "20" to "21".
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        setCount(dialog.window, c.text);
        EXPECT_EQ(okEnabled(dialog.window), c.ok);
    }
}

TEST_F(ConfigDialogOkRule, EmptyFieldStaysDisabledThroughKindTicksUntilADigitIsTyped)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    setCount(dialog.window, L"");
    EXPECT_FALSE(okEnabled(dialog.window));
    // Ticking a box applies the OK rule again. That must take the empty field into account and not
    // open OK merely because a kind is ticked.
    click(dialog.window, IDC_KIND_BELL);
    EXPECT_TRUE(ticked(dialog.window, IDC_KIND_BELL));
    EXPECT_FALSE(okEnabled(dialog.window));
    click(dialog.window, IDC_KIND_ALL);
    EXPECT_FALSE(okEnabled(dialog.window));
    typeIntoCount(dialog.window, L"5");
    EXPECT_EQ(countText(dialog.window), L"5");
    EXPECT_TRUE(okEnabled(dialog.window));
}

TEST_F(ConfigDialogOkRule, FieldAcceptsTwoTypedDigitsOnly)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    setCount(dialog.window, L"");
    // The letters, the dash and the dot are refused, 1 and 2 fill the field, and 9 and 3 then meet
    // the two-character limit, which leaves "12".
    typeIntoCount(dialog.window, L"a1-x2.93");
    EXPECT_EQ(countText(dialog.window), L"12");
    EXPECT_TRUE(okEnabled(dialog.window));
}

TEST_F(ConfigDialogOkRule, WithoutAKindNoFieldActivityEnablesOk)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    click(dialog.window, IDC_KIND_CREST);  // the only ticked kind
    EXPECT_FALSE(okEnabled(dialog.window));

    setCount(dialog.window, L"");
    typeIntoCount(dialog.window, L"7");
    EXPECT_FALSE(okEnabled(dialog.window));
    // The arrow key steps from the typed 7 to 8. The new text is a valid count, yet OK must stay
    // closed while no kind is ticked.
    pressInCount(dialog.window, VK_UP);
    EXPECT_EQ(countText(dialog.window), L"8");
    EXPECT_FALSE(okEnabled(dialog.window));
    // Moving the focus in and out sends field notifications without changing the text; these too
    // must not open OK.
    SetFocus(item(dialog.window, IDC_COUNT));
    EXPECT_FALSE(okEnabled(dialog.window));
    SetFocus(item(dialog.window, IDC_MIRAGE));
    EXPECT_FALSE(okEnabled(dialog.window));

    // The field still holds 8, so one ticked kind is all the rule lacked.
    click(dialog.window, IDC_KIND_CHANCE);
    EXPECT_TRUE(okEnabled(dialog.window));
}

// Every notification of the field counts, not just EN_CHANGE: each of these puts the
// button back where the rule says after it was forced the wrong way.
TEST_F(ConfigDialogOkRule, EveryFieldNotificationReappliesTheRule)
{
    // The start texts are all outside 1 to 20, so the rule wants OK closed. "33" already fills the
    // field, so the typed 4 is refused and raises the limit notification without a change of text.
    struct Case {
        const char* name;
        const wchar_t* startText;
        void (*act)(HWND dialog);
    } const cases[] = {
        {"focus gained", L"0", [](HWND d) { SetFocus(item(d, IDC_COUNT)); }},
        {"focus lost", L"0", [](HWND d) { SetFocus(item(d, IDC_MIRAGE)); }},
        {"length limit reached", L"33", [](HWND d) { typeIntoCount(d, L"4"); }},
    };
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    // Focus must start outside the count field, or the first row would cause no focus change. That
    // row leaves the focus in the field, which the second row needs in order to take it away, so
    // the order of the rows matters.
    SetFocus(item(dialog.window, IDC_MIRAGE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCount(dialog.window, c.startText);
        ASSERT_FALSE(okEnabled(dialog.window));
        // Forces the button against the rule, so the check after the action passes only if the
        // notification made the dialog apply the rule again.
        EnableWindow(item(dialog.window, IDOK), TRUE);
        c.act(dialog.window);
        EXPECT_FALSE(okEnabled(dialog.window));
        // An unchanged text shows that the action itself did not edit the field, so a text change
        // cannot be what closed OK.
        EXPECT_EQ(countText(dialog.window), c.startText);
    }
}

// ---------------------------------------------------------------- kind and "all" boxes

struct ConfigDialogKinds : ConfigDialogFixture {};

TEST_F(ConfigDialogKinds, AllBoxTicksAndUnticksTheTwelve)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    click(dialog.window, IDC_KIND_ALL);
    EXPECT_EQ(tickedMask(dialog.window), allKindsAndAllBox);
    EXPECT_TRUE(okEnabled(dialog.window));
    click(dialog.window, IDC_KIND_ALL);
    EXPECT_EQ(tickedMask(dialog.window), 0u);
    EXPECT_FALSE(okEnabled(dialog.window));
    // Set while no kind is ticked, so the next click satisfies the kind half of the rule and
    // leaves the count as the sole reason for OK to stay closed.
    setCount(dialog.window, L"0");
    click(dialog.window, IDC_KIND_ALL);
    EXPECT_EQ(tickedMask(dialog.window), allKindsAndAllBox);
    EXPECT_FALSE(okEnabled(dialog.window)) << "all kinds ticked, but the count is 0";
}

TEST_F(ConfigDialogKinds, TwelfthKindTicksTheAllBox)
{
    storeSettings({{L"ObjType", 0}});
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    // Starting from Crest, tick the other eleven in reverse order.
    DWORD expected = tickedMask(dialog.window) & allKindBoxes;
    // Kinds already ticked at opening are skipped, since a click would untick them. Starting from
    // 0x0001, the first click gives 0x0801, and the click on box 1 completes 0x0FFF.
    for (int i = 11; i >= 0; --i) {
        if (expected & (1u << i))
            continue;
        click(dialog.window, kindBoxIds[i]);
        expected |= 1u << i;
        const bool complete = expected == allKindBoxes;
        // The "all" bit may appear with the last missing kind and not before: 0x0FFD is expected
        // as it is, 0x0FFF as 0x1FFF.
        EXPECT_EQ(tickedMask(dialog.window), expected | (complete ? 0x1000u : 0u)) << "after box " << i;
    }
    EXPECT_TRUE(ticked(dialog.window, IDC_KIND_ALL));
}

// Clicks on the boxes from a stored selection: the ticks, and whether OK is open.
TEST_F(ConfigDialogKinds, ClicksFromAStoredSelection)
{
    struct Case {
        std::string what;
        DWORD stored;
        std::vector<int> clicks;
        // Expected tickedMask after the clicks. In the first row, 0x1003 without bit 1 is 0x1002
        // plus bit 0; the "all" bit has to go as well, which leaves 0x0001.
        DWORD mask;
        bool ok;
    };
    std::vector<Case> cases = {
        {"untick a kind: the all box goes too, the kept kinds stay", 0x1003, {IDC_KIND_BOY}, 0x0001, true},
        {"click the ticked all box: its flag flips to 0, which clears every kind", 0x1003, {IDC_KIND_ALL}, 0, false},
        {"untick the only kind", 0x0010, {IDC_KIND_BELL}, 0, false},
        {"untick the only kind and tick it back", 0x0010, {IDC_KIND_BELL, IDC_KIND_BELL}, 0x0010, true},
    };
    // Adds a row for each kind, unticked from the full selection. For kind 3 the mask is 0x0FFF &
    // ~0x0008 = 0x0FF7, with bit 12 gone too.
    for (int i = 0; i < 12; ++i)
        cases.push_back({"untick kind " + std::to_string(i) + " of all twelve: the all box goes too", allKindsAndAllBox,
                         {kindBoxIds[i]}, allKindBoxes & ~(1u << i), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the dialog is created, because the record is read at opening.
        storeSettings({{L"ObjType", c.stored}});
        ModelessDialog dialog;
        ASSERT_NE(dialog.window, nullptr);
        for (int id : c.clicks)
            click(dialog.window, id);
        EXPECT_EQ(tickedMask(dialog.window), c.mask);
        EXPECT_EQ(okEnabled(dialog.window), c.ok);
    }
}

// ---------------------------------------------------------------- spin control

struct ConfigDialogSpin : ConfigDialogFixture {};

TEST_F(ConfigDialogSpin, ArrowKeysStepAndStopAtBothEnds)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    // The count opens at 1, the lower end, so this press must change nothing, neither wrapping to
    // 20 nor reaching 0.
    pressInCount(dialog.window, VK_DOWN);
    EXPECT_EQ(countText(dialog.window), L"1");
    // Nineteen presses lead from 1 to 20. OK is checked at each step, since a count written by the
    // spin has to pass the same rule as a typed one.
    for (int step = 2; step <= 20; ++step) {
        pressInCount(dialog.window, VK_UP);
        ASSERT_EQ(countText(dialog.window), std::to_wstring(step));
        ASSERT_TRUE(okEnabled(dialog.window));
    }
    pressInCount(dialog.window, VK_UP);
    EXPECT_EQ(countText(dialog.window), L"20");
    pressInCount(dialog.window, VK_DOWN);
    EXPECT_EQ(countText(dialog.window), L"19");
}

TEST_F(ConfigDialogSpin, ArrowClicksStepAndStopAtBothEnds)
{
    // One step below the top, so the first click reaches 20 and the second shows that it holds.
    storeSettings({{L"ObjNum", 19}});
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    HWND spin = item(dialog.window, IDC_COUNT_SPIN);
    RECT area;
    GetClientRect(spin, &area);
    // The two arrows share the height of the control, so a quarter and three quarters of the way
    // down fall in the middle of the upper and the lower one.
    const LPARAM upper = MAKELPARAM(area.right / 2, area.bottom / 4);
    const LPARAM lower = MAKELPARAM(area.right / 2, area.bottom * 3 / 4);
    // The release follows the press at once, so the repeat that a held arrow starts cannot add
    // further steps.
    auto clickAt = [&](LPARAM at) {
        SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(spin, WM_LBUTTONUP, 0, at);
    };
    const struct {
        LPARAM at;
        const wchar_t* count;
    } steps[] = {{upper, L"20"}, {upper, L"20"}, {lower, L"19"}};
    for (const auto& s : steps) {
        clickAt(s.at);
        EXPECT_EQ(countText(dialog.window), s.count);
    }
    // The spin last stood at 19. Reaching 1 on the next click shows that it steps from the text in
    // the field, not from a position it remembers.
    setCount(dialog.window, L"2");
    const wchar_t* downwards[] = {L"1", L"1"};
    for (const wchar_t* count : downwards) {
        clickAt(lower);
        EXPECT_EQ(countText(dialog.window), count);
    }
    EXPECT_TRUE(okEnabled(dialog.window));
}

// ---------------------------------------------------------------- ending the dialog

struct ConfigDialogEnding : ConfigDialogFixture {};

TEST_F(ConfigDialogEnding, OkStoresTheEditedRecordAndEndsWithOne)
{
    const INT_PTR result = runModal([](HWND dialog) {
        // Unticks the default kind; the next two clicks add bits 4 and 7, so the stored mask is
        // 0x10 + 0x80 = 0x90. The trail goes from 0 to 1 and the logo from 1 to 0, so all four
        // values end up different from their defaults.
        click(dialog, IDC_KIND_CREST);
        click(dialog, IDC_KIND_BELL);
        click(dialog, IDC_KIND_REPLAY);
        click(dialog, IDC_MIRAGE);
        click(dialog, IDC_DISP_LOGO);
        // The field opens with "1", so it is emptied first to make the typed 7 the whole text.
        setCount(dialog, L"");
        typeIntoCount(dialog, L"7");
        click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const struct {
        const wchar_t* name;
        DWORD value;
    } expected[] = {{L"ObjNum", 7}, {L"ObjType", 0x90}, {L"Mirage", 1}, {L"DispZintraLogo", 0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(e.name)));
        const StoredValue stored = readStored(e.name);
        ASSERT_TRUE(stored.present);
        EXPECT_EQ(stored.type, DWORD(REG_DWORD));
        EXPECT_EQ(stored.value, e.value);
    }
}

TEST_F(ConfigDialogEnding, OkWithNothingChangedStoresTheDefaults)
{
    EXPECT_EQ(runModal([](HWND dialog) { PostMessageW(item(dialog, IDOK), BM_CLICK, 0, 0); }), IDOK);
    // Matched by index with valueNames, so the two lists must keep the same order.
    const DWORD expected[] = {1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        const StoredValue stored = readStored(valueNames[i]);
        EXPECT_TRUE(stored.present) << i;
        EXPECT_EQ(stored.value, expected[i]) << i;
    }
}

TEST_F(ConfigDialogEnding, AllBoxIsStoredInBitTwelve)
{
    // The count differs from the default, so the last check also shows that OK carries an
    // untouched field through unchanged.
    storeSettings({{L"ObjNum", 3}});
    EXPECT_EQ(runModal([](HWND dialog) {
                  click(dialog, IDC_KIND_ALL);
                  click(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(readStored(L"ObjType").value, allKindsAndAllBox);
    EXPECT_EQ(readStored(L"ObjNum").value, 3u);
}

// OK reads at most two characters and converts them straight into the count; a text
// with no number leaves the loaded count. The rule keeps the button from those texts,
// so the command is sent to the procedure directly.
// Each dialog edits its own copy: two open at once do not share what they show.
TEST_F(ConfigDialogEnding, TwoOpenDialogsKeepTheirOwnChoices)
{
    storeSettings({{L"Mirage", 0}, {L"ObjNum", 4}});
    ModelessDialog first;
    ModelessDialog second;
    ASSERT_NE(first.window, nullptr);
    ASSERT_NE(second.window, nullptr);
    SendMessageW(GetDlgItem(first.window, IDC_MIRAGE), BM_CLICK, 0, 0);
    ASSERT_TRUE(ticked(first.window, IDC_MIRAGE));
    // The second dialog saves first, on purpose: if the two shared their choices, its record would
    // already carry the trail ticked in the first one.
    EXPECT_EQ(ConfigDialog(second.window, WM_COMMAND, IDOK, 0), TRUE);
    EXPECT_EQ(readStored(L"Mirage").value, 0u) << "the second dialog saved the first one's trail";
    // Both write the same key, so the later save replaces the earlier one, and the trail becomes
    // 1.
    EXPECT_EQ(ConfigDialog(first.window, WM_COMMAND, IDOK, 0), TRUE);
    EXPECT_EQ(readStored(L"Mirage").value, 1u);
    EXPECT_EQ(readStored(L"ObjNum").value, 4u);
}

TEST_F(ConfigDialogEnding, OkCommandConvertsWhatTheFieldHolds)
{
    // "123" is cut to "12", and the empty text keeps the 6 loaded at opening. "0" is stored as 0:
    // the range is kept by the button's state, not by this command.
    struct Case {
        const wchar_t* text;
        DWORD stored;
    } const cases[] = {{L"7", 7}, {L"", 6}, {L"123", 12}, {L"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // Stored anew for each text, so that the 6 expected for the empty field comes from loading
        // and not from an earlier row's save.
        storeSettings({{L"ObjNum", 6}});
        ModelessDialog dialog;
        ASSERT_NE(dialog.window, nullptr);
        setCount(dialog.window, c.text);
        EXPECT_EQ(ConfigDialog(dialog.window, WM_COMMAND, IDOK, 0), TRUE);
        EXPECT_EQ(readStored(L"ObjNum").value, c.stored);
    }
}

// A key the user may read but not change: the dialog shows what it holds, and OK
// reports, in the dialog's language, that the settings could not be saved and where,
// and leaves the dialog open with the changes; once the key may be written again, the
// same OK saves them and ends with 1.
TEST_F(ConfigDialogEnding, FailedSaveIsReportedAndTheDialogStaysOpen)
{
    storeSettings({{L"ObjNum", 4}, {L"ObjType", 0x0801}, {L"Mirage", 0}, {L"DispZintraLogo", 1}});
    // Comes after storeSettings, which needs the write access that is denied from here on.
    DeniedKey denial(settingsKeyPath, KEY_SET_VALUE);
    ASSERT_TRUE(denial.applied);
    std::wstring shownCount, report, secondReport;
    bool openAfterReport = false, okAfterReport = false;
    const INT_PTR result = runModal([&](HWND dialog) {
        shownCount = countText(dialog);
        setCount(dialog, L"9");
        click(dialog, IDC_MIRAGE);
        // Presses OK, answers the message box it raises and returns the box's text, or an empty
        // text when none appears.
        report = answerMessageBox(dialog, [dialog] { click(dialog, IDOK); });
        openAfterReport = IsWindow(dialog) && IsWindowVisible(dialog);
        okAfterReport = okEnabled(dialog);
        // Restored while the dialog is still open, so the second OK has to save the edits the
        // dialog kept after the failure.
        denial.restore();
        secondReport = answerMessageBox(dialog, [dialog] { click(dialog, IDOK); });
    });
    EXPECT_EQ(shownCount, L"4") << "the stored count was not read through the read-only key";
    EXPECT_TRUE(openAfterReport) << "OK ended the dialog although nothing was saved";
    EXPECT_TRUE(okAfterReport);
    EXPECT_NE(report.find(L"HKEY_CURRENT_USER\\Software\\Quorvane\\ScreenSaver\\Zintra"), std::wstring::npos)
        << testing::PrintToString(report);
    // The message opens with the first line of its text in the dialog's language.
    const std::wstring format = dialogString(GetModuleHandleW(nullptr), IDS_SAVE_FAILED, dialogLanguage());
    const std::wstring opening = format.substr(0, format.find(L'\n'));
    ASSERT_GT(opening.size(), 10u);
    EXPECT_EQ(report.compare(0, opening.size(), opening), 0) << testing::PrintToString(report);
    EXPECT_EQ(secondReport, L"") << "the second save failed too";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(readStored(L"ObjNum").value, 9u);
    EXPECT_EQ(readStored(L"Mirage").value, 1u);
    // The kinds were not touched, so the retry must write back the mask that was loaded.
    EXPECT_EQ(readStored(L"ObjType").value, 0x0801u);
}

// Cancel after a failed save ends with 2 and stores nothing.
TEST_F(ConfigDialogEnding, CancelAfterAFailedSaveStoresNothing)
{
    storeSettings({{L"ObjNum", 4}});
    DeniedKey denial(settingsKeyPath, KEY_SET_VALUE);
    ASSERT_TRUE(denial.applied);
    std::wstring report;
    const INT_PTR result = runModal([&](HWND dialog) {
        setCount(dialog, L"9");
        report = answerMessageBox(dialog, [dialog] { click(dialog, IDOK); });
        // Writing is allowed again before Cancel, so if Cancel did store something, the checks
        // below would see it instead of the denial hiding it.
        denial.restore();
        click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(report.empty());
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(readStored(L"ObjNum").value, 4u);
    // This value was never stored, so finding it would mean that a whole record had been written.
    EXPECT_FALSE(readStored(L"Mirage").present);
}

// Each way out but OK ends with 2 and leaves every stored value as it was.
TEST_F(ConfigDialogEnding, CancelEscapeAndCloseBoxStoreNothing)
{
    struct Case {
        const char* name;
        // All three ways out are posted, so that they pass through the modal loop once the
        // callback has returned. Escape depends on this: the loop's dialog key handling turns the
        // key into IDCANCEL, and sending it straight to the control would bypass that.
        void (*leave)(HWND dialog);
    } const cases[] = {
        {"Cancel button", [](HWND d) { PostMessageW(item(d, IDCANCEL), BM_CLICK, 0, 0); }},
        {"Escape key", [](HWND) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }},
        {"close box", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    const StoredValues before = {{L"ObjNum", 4}, {L"ObjType", 0x0801}, {L"Mirage", 0}, {L"DispZintraLogo", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeSettings(before);
        const INT_PTR result = runModal([&c](HWND dialog) {
            // This click and the next three edits change each of the four values, to 0x1FFF, 1, 0
            // and 12, so any one of them being stored would show.
            click(dialog, IDC_KIND_ALL);
            click(dialog, IDC_MIRAGE);
            click(dialog, IDC_DISP_LOGO);
            setCount(dialog, L"12");
            // The Escape row posts its key to the focused window, so the focus has to be on a
            // control of this dialog.
            SetFocus(item(dialog, IDC_COUNT));
            c.leave(dialog);
        });
        EXPECT_EQ(result, IDCANCEL);
        for (const auto& value : before) {
            const StoredValue stored = readStored(value.first);
            EXPECT_TRUE(stored.present);
            EXPECT_EQ(stored.value, value.second) << testing::PrintToString(std::wstring(value.first));
        }
    }
}

// The procedure keeps its own copy of each flag and flips it on every command of the
// box, whatever the notification code and whatever the box shows.
TEST_F(ConfigDialogEnding, CommandsFlipFlagsWithoutReadingTheBoxes)
{
    const INT_PTR result = runModal([](HWND dialog) {
        // Sends the command a box would send, without clicking the box, so its tick stays as it
        // was while the procedure's flag changes.
        auto command = [dialog](int id, WORD code) {
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item(dialog, id)));
        };
        command(IDC_MIRAGE, BN_CLICKED);       // trail 0 -> 1, box still unticked
        command(IDC_DISP_LOGO, BN_SETFOCUS);   // logo 1 -> 0
        command(IDC_KIND_CHANCE, BN_KILLFOCUS);  // Chance on
        // The kinds go from 0x0001 to 0x0801 with Chance and to 0x0800 here; the two flips that
        // follow cancel out. A kind remains set, so OK is open for the final click.
        command(IDC_KIND_CREST, BN_CLICKED);   // Crest off
        command(IDC_KIND_SEVEN, BN_CLICKED);   // Seven on, then off again
        command(IDC_KIND_SEVEN, BN_CLICKED);
        command(9999, BN_CLICKED);             // not a control of the dialog: nothing
        click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(readStored(L"Mirage").value, 1u);
    EXPECT_EQ(readStored(L"DispZintraLogo").value, 0u);
    EXPECT_EQ(readStored(L"ObjType").value, 0x0800u);
    EXPECT_EQ(readStored(L"ObjNum").value, 1u);
}

// What the procedure answers: true for initialisation, OK and Cancel; false otherwise.
TEST_F(ConfigDialogEnding, ProcedureAnswers)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    HWND w = dialog.window;
    // The rows run in order on one dialog. Cancel and OK come last because they end it, and the
    // rows before them flip flags, which does not affect the answers checked here. The record OK
    // stores is removed by TearDown.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        INT_PTR answer;
    } const cases[] = {
        {"logo box", WM_COMMAND, IDC_DISP_LOGO, FALSE},
        {"trail box", WM_COMMAND, IDC_MIRAGE, FALSE},
        {"count field", WM_COMMAND, MAKEWPARAM(IDC_COUNT, EN_CHANGE), FALSE},
        {"spin control", WM_COMMAND, IDC_COUNT_SPIN, FALSE},
        {"kind box", WM_COMMAND, IDC_KIND_BEAST, FALSE},
        {"all box", WM_COMMAND, IDC_KIND_ALL, FALSE},
        {"unknown id", WM_COMMAND, 4242, FALSE},
        {"paint", WM_PAINT, 0, FALSE},
        {"timer", WM_TIMER, 1, FALSE},
        {"notify", WM_NOTIFY, 0, FALSE},
        {"initialisation", WM_INITDIALOG, 0, TRUE},
        {"cancel", WM_COMMAND, IDCANCEL, TRUE},
        {"ok", WM_COMMAND, IDOK, TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigDialog(w, c.message, c.wParam, 0), c.answer) << c.name;
}

}  // namespace
