// The resources linked into the saver, read back as the platform sees them: dialog
// template 2003 in both languages record by record, bitmap 103, icon group 104, the
// string tables, manifest, version.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tests/win32/dialog_driver_win32.h"
#include "zintra_version.h"

using namespace dialog_driver;

namespace {

// Checks the module's resources both as raw bytes and as the dialogs that the system makes from
// them. findResource fetches the bytes, TemplateReader walks them strictly in order, and
// parseTemplate turns them into Control records for the dialog tests to compare. Templates are
// parsed again on each request, so tests share no parsed state. Tests that open a dialog clear the
// stored settings before and after, to keep them out of the dialog and out of later tests.
constexpr WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// No data and size 0 mean that the resource was not found. The bytes belong to the loaded module
// and must not be freed.
struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// The Japanese template unless another language is asked for; the other resources
// have one language and are found whatever is asked.
ResourceBytes findResource(const wchar_t* type, const wchar_t* name, WORD language = japanese)
{
    ResourceBytes bytes;
    HMODULE module = GetModuleHandleW(nullptr);
    // The exact language is tried first, then the system's own choice. A template missing in one
    // language may thus come back in another, so only the test that enumerates the languages
    // proves that both exist. The two calls take type and name in opposite orders.
    HRSRC found = FindResourceExW(module, type, name, language);
    if (!found)
        found = FindResourceW(module, name, type);
    if (!found)
        return bytes;
    bytes.size = SizeofResource(module, found);
    bytes.data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return bytes;
}

// Reads the classic template's little-endian words, strings and ordinals in order.
struct TemplateReader {
    // Alignment is measured from here, not from the address in memory.
    const BYTE* start;
    const BYTE* at;
    const BYTE* end;
    // Stays set once a read has passed the end, so one check after parsing covers all the reads.
    bool overran = false;

    // Past the end this gives 0 and does not move, which also ends a string being read. The copy
    // avoids any need for the address to be aligned.
    WORD word()
    {
        if (at + 2 > end) {
            overran = true;
            return 0;
        }
        WORD value;
        std::memcpy(&value, at, 2);
        at += 2;
        return value;
    }
    DWORD dword()
    {
        // The low word is read in a statement of its own, because the order in which the two sides
        // of an | are evaluated is not fixed. The words 0x00C0 and 0x80C8 give 0x80C800C0.
        const WORD low = word();
        return low | DWORD(word()) << 16;
    }
    // Positions are signed 16-bit values: 0xFFFF reads as -1.
    short signedWord() { return short(word()); }
    std::wstring string()
    {
        std::wstring text;
        // A zero word ends the text, so an empty string still takes two bytes.
        for (WORD c = word(); c && !overran; c = word())
            text += wchar_t(c);
        return text;
    }
    // A name or an ordinal: 0xFFFF then the number, else a string.
    std::wstring stringOrOrdinal()
    {
        // Looks ahead without moving, since a plain string must be read from this same word. The
        // words 0xFFFF, 0x0080 give "#128"; a single zero word, meaning none, gives an empty
        // string.
        if (at + 2 <= end && at[0] == 0xFF && at[1] == 0xFF) {
            word();
            return L"#" + std::to_wstring(word());
        }
        return string();
    }
    void alignToDword()
    {
        // Control records start at multiples of four, so offset 50 moves on to 52. This may step
        // past the end, which the next read then notices.
        while ((at - start) % 4)
            ++at;
    }
};

struct Control {
    DWORD style;
    DWORD extendedStyle;
    short x, y, cx, cy;
    WORD id;
    std::wstring className;
    // The caption, or "#" and a number when the template names a resource instead.
    std::wstring text;
    WORD extraBytes;
};

struct DialogTemplate {
    DWORD style;
    DWORD extendedStyle;
    WORD count;
    short x, y, cx, cy;
    std::wstring menu, className, title;
    WORD pointSize;
    std::wstring face;
    std::vector<Control> controls;
    // When set, the bytes ended early and the fields after that point are zero or empty, so tests
    // check it before they trust the rest.
    bool overran;
};

DialogTemplate parseTemplate(ResourceBytes bytes)
{
    // If the resource was not found, the first read already overruns, and the result has no
    // controls and overran set.
    TemplateReader r = {bytes.data, bytes.data, bytes.data + bytes.size};
    DialogTemplate t = {};
    // Each read moves the reader on, so these lines must keep the order of the stored fields.
    t.style = r.dword();
    t.extendedStyle = r.dword();
    t.count = r.word();
    t.x = r.signedWord();
    t.y = r.signedWord();
    t.cx = r.signedWord();
    t.cy = r.signedWord();
    t.menu = r.stringOrOrdinal();
    t.className = r.stringOrOrdinal();
    t.title = r.string();
    // The font fields are stored only with this style; reading them without it would eat into the
    // first control.
    if (t.style & DS_SETFONT) {
        t.pointSize = r.word();
        t.face = r.string();
    }
    // The count comes from the data, so an overrun must also end the loop.
    for (int i = 0; i < t.count && !r.overran; ++i) {
        r.alignToDword();
        Control c = {};
        // The classic form stores the style before the extended style; the extended form has them
        // the other way round.
        c.style = r.dword();
        c.extendedStyle = r.dword();
        c.x = r.signedWord();
        c.y = r.signedWord();
        c.cx = r.signedWord();
        c.cy = r.signedWord();
        c.id = r.word();
        c.className = r.stringOrOrdinal();
        c.text = r.stringOrOrdinal();
        c.extraBytes = r.word();
        // Creation data is stepped over, not kept; without this the next record would be read from
        // the wrong place.
        r.at += c.extraBytes;
        t.controls.push_back(c);
    }
    t.overran = r.overran;
    return t;
}

// The predefined classes are stored as atoms in the template.
const wchar_t button[] = L"#128";
const wchar_t edit[] = L"#129";
const wchar_t staticClass[] = L"#130";
const WORD noId = 0xFFFF;

const WORD languages[] = {japanese, english};

DialogTemplate dialogIn(WORD language)
{
    return parseTemplate(findResource(RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG), language));
}

// Button types are numbers in the low bits, not separate flags, so they must be masked out and
// compared whole: a group box is 7, which includes the bits of an automatic check box, 3.
bool isGroupBox(const Control& c) { return c.className == button && (c.style & BS_TYPEMASK) == BS_GROUPBOX; }
// Shared edges still count as inside.
bool contains(const Control& outer, const Control& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}
// Rectangles that only touch do not overlap: one from 0 to 10 and one starting at 10 are apart.
bool overlap(const Control& a, const Control& b)
{
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

// The dialog made from one language's template, whatever the user's language is.
struct DialogInLanguage {
    HWND window = nullptr;
    explicit DialogInLanguage(WORD language)
    {
        // The template holds an up-down control, whose class must be registered before the dialog
        // can be made.
        registerCommonControls();
        // Stays null if creation fails, so a test must check it before use.
        window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                            configDialogTemplate(GetModuleHandleW(nullptr), language), nullptr,
                                            ConfigDialog, 0);
        // The template's style lacks WS_VISIBLE, and a child counts as visible only when its
        // parent is.
        if (window)
            ShowWindow(window, SW_SHOW);
    }
    ~DialogInLanguage()
    {
        if (window)
            DestroyWindow(window);
    }
    // A copy would destroy the same window a second time.
    DialogInLanguage(const DialogInLanguage&) = delete;
    DialogInLanguage& operator=(const DialogInLanguage&) = delete;
};

std::string narrow(const std::wstring& text)
{
    // With length -1 the size includes the terminator, which is dropped at the end: "AB" asks for
    // 3 bytes and keeps 2.
    std::string out(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], int(out.size()), nullptr, nullptr);
    out.pop_back();
    return out;
}

// ---------------------------------------------------------------- dialog template

TEST(ResourcesDialogTemplate, IsClassicInJapaneseAndEnglish)
{
    std::vector<WORD> languages;
    // The callback captures nothing, as the system takes a plain function, so the list reaches it
    // through the extra parameter.
    EnumResourceLanguagesW(
        GetModuleHandleW(nullptr), RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) -> BOOL {
            reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages));
    // Sorted so that the order of enumeration does not matter; English, 0x0409, comes before
    // Japanese, 0x0411.
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (std::vector<WORD>{english, japanese}));
    for (const WORD language : {japanese, english}) {
        const ResourceBytes bytes = findResource(RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG), language);
        // The fixed part of the header: two style words of 4 bytes each, a count of 2 and four
        // positions of 2.
        ASSERT_GE(bytes.size, 18u) << language;
        // An extended template starts with version 1 and signature 0xFFFF.
        WORD first[2];
        std::memcpy(first, bytes.data, sizeof first);
        EXPECT_FALSE(first[0] == 1 && first[1] == 0xFFFF) << language;
    }
}

TEST(ResourcesDialogTemplate, HeaderMatchesTheLayout)
{
    const struct {
        WORD language;
        const char* face;
    } cases[] = {{japanese, "ＭＳ Ｐゴシック"}, {english, "MS Shell Dlg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const DialogTemplate t = dialogIn(c.language);
        EXPECT_FALSE(t.overran);
        EXPECT_EQ(t.style, 0x80C800C0u);  // pop-up, caption, system menu, modal frame, set font
        EXPECT_EQ(t.extendedStyle, 0u);
        EXPECT_EQ(t.count, 25);
        EXPECT_EQ(t.x, 0);
        EXPECT_EQ(t.y, 0);
        // In dialog units, which the dialog's font turns into pixels, so the size on screen
        // depends on the face and point size checked below.
        EXPECT_EQ(t.cx, 215);
        EXPECT_EQ(t.cy, 159);
        EXPECT_EQ(t.menu, L"");
        EXPECT_EQ(t.className, L"");
        EXPECT_EQ(narrow(t.title), "Zintra ScreenSaver");
        EXPECT_EQ(t.pointSize, 9);
        EXPECT_EQ(narrow(t.face), c.face);
    }
}

// The two languages differ in their words only: the same controls in the same order,
// with the same ids, classes, rectangles (but a wider English count field) and
// styles, and a label wherever the other has one.
TEST(ResourcesDialogTemplate, BothLanguagesHaveTheSameControls)
{
    const DialogTemplate japaneseDialog = dialogIn(japanese), englishDialog = dialogIn(english);
    ASSERT_FALSE(japaneseDialog.overran);
    ASSERT_FALSE(englishDialog.overran);
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(japaneseDialog.controls.size(), englishDialog.controls.size());
    for (size_t i = 0; i < japaneseDialog.controls.size(); ++i) {
        const Control& j = japaneseDialog.controls[i];
        const Control& e = englishDialog.controls[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + " " + narrow(e.text));
        EXPECT_EQ(j.id, e.id);
        EXPECT_EQ(j.className, e.className);
        EXPECT_EQ(j.x, e.x);
        EXPECT_EQ(j.y, e.y);
        if (e.id == IDC_COUNT)
            EXPECT_GT(e.cx, j.cx) << "the English digits need a wider field";
        else
            EXPECT_EQ(j.cx, e.cx);
        EXPECT_EQ(j.cy, e.cy);
        EXPECT_EQ(j.style, e.style) << std::hex << e.style;
        EXPECT_EQ(j.extendedStyle, e.extendedStyle);
        EXPECT_EQ(e.extraBytes, 0);
        EXPECT_EQ(j.text.empty(), e.text.empty());
        // Reading the first character of an empty string gives the terminator, so controls without
        // text need no check of their own.
        if (j.text[0] == L'#') {
            EXPECT_EQ(j.text, e.text) << "a picture is the same resource in both";
        }
    }
}

// Every control lies inside the dialog, and two controls share pixels only where a
// group box holds the other or where the spin control sits on its buddy field (it
// moves itself against the field's right edge when it is made).
TEST(ResourcesDialogTemplate, ControlsLieInsideTheDialogAndOverlapOnlyWhereGrouped)
{
    for (const WORD language : languages) {
        SCOPED_TRACE(language);
        const DialogTemplate t = dialogIn(language);
        ASSERT_FALSE(t.overran);
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const Control& c = t.controls[i];
            SCOPED_TRACE("control " + std::to_string(i + 1) + " " + narrow(c.text));
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            // A control may end exactly at the dialog's edge.
            EXPECT_LE(c.x + c.cx, t.cx);
            EXPECT_LE(c.y + c.cy, t.cy);
            EXPECT_EQ(c.style & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE));
            // Each pair is looked at once, which is why the group box is sought on both sides
            // below.
            for (size_t k = i + 1; k < t.controls.size(); ++k) {
                const Control& other = t.controls[k];
                if (!overlap(c, other))
                    continue;
                const bool grouped = (isGroupBox(c) && contains(c, other)) || (isGroupBox(other) && contains(other, c));
                // Allowed only for direct neighbours in this order, the order the buddy style
                // depends on.
                const bool spinOnBuddy = k == i + 1 && c.id == IDC_COUNT && other.id == IDC_COUNT_SPIN;
                EXPECT_TRUE(grouped || spinOnBuddy) << "overlaps control " << k + 1 << " " << narrow(other.text);
            }
        }
    }
}

// What the code and the dialog manager rely on in the order of the controls: OK first
// as the default button, the spin control right after its field with the styles that
// make the field its buddy, the thirteen boxes of the kind flags in flag order from
// IDC_KIND_FIRST, the picture (bitmap 103) last.
TEST(ResourcesDialogTemplate, ControlOrderTheCodeReliesOn)
{
    for (const WORD language : languages) {
        SCOPED_TRACE(language);
        const DialogTemplate t = dialogIn(language);
        // Fatal, as the lines below use the first, second and last control.
        ASSERT_EQ(t.controls.size(), 25u);
        EXPECT_EQ(t.controls.front().id, IDOK);
        EXPECT_EQ(t.controls.front().style & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
        EXPECT_EQ(t.controls[1].id, IDCANCEL);
        std::vector<WORD> kindBoxes;
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const Control& c = t.controls[i];
            // Collects whatever lies in the id range, in template order, for the comparison with
            // the expected run of ids below.
            if (c.id >= IDC_KIND_FIRST && c.id <= IDC_KIND_ALL) {
                kindBoxes.push_back(c.id);
                EXPECT_EQ(c.style & BS_TYPEMASK, DWORD(BS_AUTOCHECKBOX));
                EXPECT_EQ(c.style & BS_NOTIFY, 0u) << "a box sends its click command only";
            }
            if (c.id == IDC_COUNT_SPIN) {
                // At index 0 the control before it would be out of range.
                ASSERT_GT(i, 0u);
                EXPECT_EQ(t.controls[i - 1].id, IDC_COUNT);
                EXPECT_EQ(t.controls[i - 1].className, edit);
                EXPECT_EQ(_wcsicmp(c.className.c_str(), L"msctls_updown32"), 0) << narrow(c.className);
                // The automatic buddy is the window just before the spin control in the order, and
                // the integer style makes the spin control write its number there.
                const DWORD buddyStyles = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
                EXPECT_EQ(c.style & buddyStyles, buddyStyles);
                EXPECT_EQ(c.style & UDS_WRAP, 0u);
            }
        }
        std::vector<WORD> inOrder;
        for (int i = 0; i < 13; ++i)
            inOrder.push_back(WORD(IDC_KIND_FIRST + i));
        // One comparison shows that none of the thirteen is missing, doubled or out of order.
        EXPECT_EQ(kindBoxes, inOrder);
        const Control& picture = t.controls.back();
        EXPECT_EQ(picture.className, staticClass);
        EXPECT_EQ(picture.style & SS_TYPEMASK, DWORD(SS_BITMAP));
        EXPECT_EQ(picture.text, L"#" + std::to_wstring(IDB_LOGO_SMALL));
    }
}

// The notice is one line naming Zintra and the licence's holder, and fits its line in
// each language's font.
TEST(ResourcesDialogTemplate, NoticeIsOneShortLineNamingTheLicencesHolder)
{
    const std::string copyright = licenceCopyrightLine();
    // An empty line would be found in any text, and the check below would then prove nothing.
    ASSERT_FALSE(copyright.empty());
    deleteSettingsKey();
    for (const WORD language : languages) {
        SCOPED_TRACE(language);
        const DialogTemplate t = dialogIn(language);
        // The notice is recognised as the static control with a sunken edge, not by its id.
        const auto notice = std::find_if(t.controls.begin(), t.controls.end(),
                                         [](const Control& c) { return (c.style & SS_SUNKEN) && c.className == staticClass; });
        ASSERT_NE(notice, t.controls.end());
        const std::wstring text = notice->text;
        EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos);
        EXPECT_NE(text.find(L"Zintra"), std::wstring::npos) << narrow(text);
        EXPECT_NE(narrow(text).find(copyright), std::string::npos) << narrow(text);
        DialogInLanguage dialog(language);
        ASSERT_NE(dialog.window, nullptr);
        // From the last control, the picture, one step back: the notice must stay next to last in
        // the template, or another control's area is measured.
        HWND line = GetWindow(GetWindow(item(dialog.window, IDOK), GW_HWNDLAST), GW_HWNDPREV);
        ASSERT_NE(line, nullptr);
        RECT area;
        GetClientRect(line, &area);
        HDC dc = GetDC(line);
        // A fresh device context holds the system font, so the dialog's own font must be selected
        // before measuring. The old one is put back before the context is released.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog.window, WM_GETFONT, 0, 0)));
        SIZE extent = {};
        // Measures the text as one unbroken line, whatever wrapping the control might do.
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(line, dc);
        EXPECT_LT(extent.cx, area.right);
    }
    deleteSettingsKey();
}

// The windows made from each template come in its order with its ids and classes.
TEST(ResourcesDialogTemplate, CreatedControlsFollowTheTemplateOrder)
{
    deleteSettingsKey();
    for (const WORD language : languages) {
        SCOPED_TRACE(language);
        const DialogTemplate t = dialogIn(language);
        DialogInLanguage dialog(language);
        ASSERT_NE(dialog.window, nullptr);
        // Turns the stored atom numbers into the names that windows report; a class stored by name
        // passes through unchanged.
        auto className = [](const std::wstring& stored) -> std::wstring {
            return stored == button ? L"Button" : stored == edit ? L"Edit" : stored == staticClass ? L"Static" : stored;
        };
        // Siblings are walked from the top of the order, where the dialog's first control stands.
        HWND child = GetWindow(dialog.window, GW_CHILD);
        for (size_t i = 0; i < t.controls.size(); ++i, child = GetWindow(child, GW_HWNDNEXT)) {
            SCOPED_TRACE("control " + std::to_string(i + 1));
            ASSERT_NE(child, nullptr);
            // Cut to 16 bits to match the template, so an id held as -1 and one held as 65535 both
            // equal 0xFFFF.
            EXPECT_EQ(WORD(GetDlgCtrlID(child)), t.controls[i].id);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            // Window class names are matched without regard to case.
            EXPECT_EQ(_wcsicmp(name, className(t.controls[i].className).c_str()), 0) << narrow(name);
            EXPECT_TRUE(IsWindowVisible(child));
        }
        // The walk must end with the template, so an extra child window fails here.
        EXPECT_EQ(child, nullptr);
    }
    deleteSettingsKey();
}

// ---------------------------------------------------------------- bitmap and icon

TEST(ResourcesImages, DialogBitmapIs96By43EightBitBottomUp)
{
    const ResourceBytes bytes = findResource(RT_BITMAP, MAKEINTRESOURCEW(IDB_LOGO_SMALL));
    ASSERT_GE(bytes.size, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    // A bitmap resource has no file header; it begins directly with this structure.
    std::memcpy(&header, bytes.data, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 96);
    EXPECT_EQ(header.biHeight, 43) << "positive height: stored bottom-up";
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    // Zero stands for the full table, which is 256 entries at 8 bits.
    EXPECT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 256) << header.biClrUsed;
    // Header, 256 table entries and 43 rows of 96 bytes (already a multiple of four).
    EXPECT_GE(bytes.size, 40u + 256 * 4 + 96 * 43);
}

TEST(ResourcesImages, DialogShowsTheBitmapAtItsOwnSize)
{
    deleteSettingsKey();
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    // The picture is found as the last sibling, the place that the template's order gives it.
    HWND picture = GetWindow(item(dialog.window, IDOK), GW_HWNDLAST);
    ASSERT_NE(picture, nullptr);
    // The control goes on using this bitmap, so the test does not delete it.
    HBITMAP shown = reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(shown, nullptr);
    BITMAP info = {};
    ASSERT_NE(GetObjectW(shown, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 96);
    EXPECT_EQ(info.bmHeight, 43);
    RECT area;
    GetClientRect(picture, &area);
    // The client area is in pixels, so equal sides mean that the picture is neither cut nor given
    // a margin.
    EXPECT_EQ(area.right, 96);
    EXPECT_EQ(area.bottom, 43);
    deleteSettingsKey();
}

#pragma pack(push, 2)
// The stored entries are 14 bytes each. Without the packing the structure would grow to 16, and
// each entry after the first would be read from the wrong place.
struct IconGroupEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInResource;
    // Names the separate icon resource that holds this entry's image.
    WORD id;
};
#pragma pack(pop)

TEST(ResourcesImages, IconGroupHoldsA32By32SixteenColourImage)
{
    const ResourceBytes group = findResource(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_ZINTRA));
    ASSERT_GE(group.size, 6u);
    // Three words come before the entries: a reserved zero, the type and the number of entries.
    WORD header[3];
    std::memcpy(header, group.data, sizeof header);
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 1) << "icon, not cursor";
    ASSERT_GE(header[2], 1);
    // The count is checked against the size before any entry is read: two entries need 6 + 2 * 14
    // = 34 bytes.
    ASSERT_GE(group.size, 6u + header[2] * sizeof(IconGroupEntry));
    bool found = false;
    for (int i = 0; i < header[2]; ++i) {
        IconGroupEntry entry;
        std::memcpy(&entry, group.data + 6 + i * sizeof entry, sizeof entry);
        // Other sizes and depths may be in the group and are passed over; each entry that matches
        // is checked.
        if (entry.width != 32 || entry.height != 32 || entry.colourCount != 16)
            continue;
        found = true;
        const ResourceBytes image = findResource(RT_ICON, MAKEINTRESOURCEW(entry.id));
        ASSERT_GE(image.size, sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER bits;
        std::memcpy(&bits, image.data, sizeof bits);
        EXPECT_EQ(bits.biWidth, 32);
        EXPECT_EQ(bits.biHeight, 64) << "colour and mask halves";
        EXPECT_EQ(bits.biBitCount, 4);
    }
    EXPECT_TRUE(found);
    // Loaded through the system as well, since a group that reads well by hand could still be
    // refused. Not loaded as shared, so it must be destroyed.
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ZINTRA), IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr);
    if (icon)
        DestroyIcon(icon);
}

// ---------------------------------------------------------------- strings, manifest, version

// The English dialog names what it sets as the README and its messages do: pictures,
// and their kinds.
TEST(ResourcesStrings, EnglishDialogSpeaksOfPicturesAndKinds)
{
    const DialogTemplate t = dialogIn(english);
    ASSERT_FALSE(t.overran);
    std::vector<std::string> labels;
    // Texts that start with # are resource numbers, not words to read.
    for (const Control& c : t.controls)
        if (!c.text.empty() && c.text[0] != L'#')
            labels.push_back(narrow(c.text));
    for (const std::string& label : labels) {
        std::string lower = label;
        // Goes through unsigned char because tolower is undefined for negative values, which the
        // bytes of non-English letters can be.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        EXPECT_EQ(lower.find("character"), std::string::npos) << label;
    }
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Pictures (1 to 20)"), labels.end());
    // The ampersand marks the access key and is part of the stored text, so it belongs in the
    // comparison.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "&Kinds"), labels.end());
    for (const UINT id : {IDS_SAVE_FAILED, IDS_LOAD_FAILED}) {
        const std::string message = narrow(dialogString(GetModuleHandleW(nullptr), id, english));
        EXPECT_NE(message.find("pictures"), std::string::npos) << message;
        EXPECT_NE(message.find("kinds"), std::string::npos) << message;
    }
}

// Both string tables hold the same ids: the saver's name, and the failed-save and
// failed-load messages with their two inserts (the key, then the reason).
TEST(ResourcesStrings, BothLanguagesHoldTheSameStrings)
{
    std::vector<WORD> tables;
    // Strings are stored in blocks of sixteen, numbered from 1: ids 0 to 15 are in block 1, and 16
    // starts block 2. Only the block of the description is enumerated here.
    EnumResourceLanguagesW(
        GetModuleHandleW(nullptr), RT_STRING, MAKEINTRESOURCEW(IDS_DESCRIPTION / 16 + 1),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) -> BOOL {
            reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&tables));
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, (std::vector<WORD>{english, japanese}));
    for (const WORD language : languages) {
        SCOPED_TRACE(language);
        const HMODULE module = GetModuleHandleW(nullptr);
        EXPECT_EQ(dialogString(module, IDS_DESCRIPTION, language), L"Zintra");
        for (const UINT id : {IDS_SAVE_FAILED, IDS_LOAD_FAILED}) {
            SCOPED_TRACE(id);
            const std::wstring failed = dialogString(module, id, language);
            for (const wchar_t* insert : {L"%1", L"%2"}) {
                const size_t at = failed.find(insert);
                EXPECT_NE(at, std::wstring::npos) << narrow(insert);
                // Each insert must occur exactly once. If the first search failed, the position
                // wraps round to 0 and the second finds nothing either, so only the first check
                // reports.
                EXPECT_EQ(failed.find(insert, at + 1), std::wstring::npos) << narrow(insert);
            }
            EXPECT_NE(failed.find(L"HKEY_CURRENT_USER\\%1"), std::wstring::npos);
        }
        // Two equal messages would leave the user unable to tell a failed save from a failed load.
        EXPECT_NE(dialogString(module, IDS_SAVE_FAILED, language), dialogString(module, IDS_LOAD_FAILED, language));
        EXPECT_EQ(dialogString(module, 15, language), L"") << "an id the table does not hold";
    }
    wchar_t text[64] = {};
    // Read through the system's own language choice this time; the result counts characters
    // without the terminator.
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), IDS_DESCRIPTION, text, 64), 6);
    EXPECT_STREQ(text, L"Zintra");
}

TEST(ResourcesStrings, ManifestAsksForDpiAwarenessAndNoElevation)
{
    // Number 1 is where the system looks for the manifest of a program.
    const ResourceBytes bytes = findResource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_NE(bytes.data, nullptr);
    // The length is passed because a resource has no terminator.
    const std::string manifest(reinterpret_cast<const char*>(bytes.data), bytes.size);
    // Only the end of the tag is matched, so attributes on the opening tag do not matter.
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("supportedOS"), std::string::npos);
}

TEST(ResourcesStrings, VersionBlockNamesTheProduct)
{
    // version.dll is loaded by hand so the tests need no extra import library.
    HMODULE versionLibrary = LoadLibraryW(L"version.dll");
    ASSERT_NE(versionLibrary, nullptr);
    using QueryValue = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    auto query = reinterpret_cast<QueryValue>(reinterpret_cast<void*>(GetProcAddress(versionLibrary, "VerQueryValueW")));
    ASSERT_NE(query, nullptr);
    const ResourceBytes bytes = findResource(RT_VERSION, MAKEINTRESOURCEW(1));
    ASSERT_NE(bytes.data, nullptr);
    // The same holder as the licence's.
    const std::string licenceLine = licenceCopyrightLine();
    ASSERT_FALSE(licenceLine.empty());
    // Widened byte by byte, which keeps the text intact only while the line is plain ASCII.
    const std::wstring copyright(licenceLine.begin(), licenceLine.end());
    // VerQueryValue wants a writable copy of the block.
    std::vector<BYTE> block(bytes.data, bytes.data + bytes.size);
    block.resize(bytes.size * 2);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path gives the fixed part. The pointer leads into the block, so the block must
    // outlive its use.
    ASSERT_TRUE(query(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The project's version, as CMake configured it.
    const DWORD versionHigh = (ZINTRA_VERSION_MAJOR << 16) | ZINTRA_VERSION_MINOR;
    // The patch number fills the upper half and the fourth number is 0: patch 3 gives 0x00030000.
    const DWORD versionLow = DWORD(ZINTRA_VERSION_PATCH) << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, versionHigh);
    EXPECT_EQ(fixed->dwFileVersionLS, versionLow);
    EXPECT_EQ(fixed->dwProductVersionMS, versionHigh);
    EXPECT_EQ(fixed->dwProductVersionLS, versionLow);

    const struct {
        const wchar_t* key;
        const wchar_t* value;
    } strings[] = {
        {L"ProductName", L"Zintra"},
        {L"CompanyName", L"Quorvane"},
        {L"FileDescription", L"Zintra"},
        {L"OriginalFilename", L"zintra.scr"},
        {L"LegalCopyright", copyright.c_str()},
        {L"FileVersion", L"" ZINTRA_VERSION_QUAD},
        {L"ProductVersion", L"" ZINTRA_VERSION_QUAD},
    };
    for (const auto& s : strings) {
        // The strings are stored under language 0411, Japanese, and code page 04B0, Unicode; a
        // block under another pair would not be found.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + s.key;
        // Starts at null for each key, so a failed query is not compared with the value before it.
        wchar_t* value = nullptr;
        EXPECT_TRUE(query(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) << narrow(s.key);
        if (value) {
            EXPECT_STREQ(value, s.value) << narrow(s.key);
        }
    }
    // Unloaded only after the last query, since the function lives in that library.
    FreeLibrary(versionLibrary);
}

}  // namespace
