// The resources linked into the saver, read back as the platform sees them: dialog
// template 2003 record by record, bitmap 103, icon group 104, string 1, manifest, version.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/win32/dialog_driver_win32.h"
#include "zintra_version.h"

using namespace dialog_driver;

namespace {

constexpr WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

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
    const BYTE* start;
    const BYTE* at;
    const BYTE* end;
    bool overran = false;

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
        const WORD low = word();
        return low | DWORD(word()) << 16;
    }
    short signedWord() { return short(word()); }
    std::wstring string()
    {
        std::wstring text;
        for (WORD c = word(); c && !overran; c = word())
            text += wchar_t(c);
        return text;
    }
    // A name or an ordinal: 0xFFFF then the number, else a string.
    std::wstring stringOrOrdinal()
    {
        if (at + 2 <= end && at[0] == 0xFF && at[1] == 0xFF) {
            word();
            return L"#" + std::to_wstring(word());
        }
        return string();
    }
    void alignToDword()
    {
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
    bool overran;
};

DialogTemplate parseTemplate(ResourceBytes bytes)
{
    TemplateReader r = {bytes.data, bytes.data, bytes.data + bytes.size};
    DialogTemplate t = {};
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
    if (t.style & DS_SETFONT) {
        t.pointSize = r.word();
        t.face = r.string();
    }
    for (int i = 0; i < t.count && !r.overran; ++i) {
        r.alignToDword();
        Control c = {};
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

struct ExpectedControl {
    WORD id;
    const wchar_t* className;
    const wchar_t* text;
    short x, y, cx, cy;
    DWORD style;
};

const WORD noId = 0xFFFF;

const ExpectedControl expectedControls[] = {
    {1, button, L"OK", 162, 11, 45, 14, 0x50010001},
    {2, button, L"ｷｬﾝｾﾙ", 162, 28, 45, 14, 0x50010000},
    {noId, button, L"出現する数(&D)", 7, 7, 151, 29, 0x50000007},
    {1016, edit, L"", 107, 17, 25, 12, 0x50812080},
    {1014, L"msctls_updown32", L"Spin1", 127, 15, 10, 16, 0x50000036},
    {noId, staticClass, L"キャラクターの数(1 から 20)", 13, 19, 88, 13, 0x50020000},
    {noId, button, L"キャラクター(&C)", 7, 38, 151, 67, 0x50000007},
    {1019, button, L"紋章", 11, 49, 30, 10, 0x50030003},
    {1020, button, L"セロン", 11, 63, 35, 10, 0x50010003},
    {1021, button, L"７", 11, 77, 21, 10, 0x50010003},
    {1022, button, L"BAR", 11, 91, 30, 10, 0x50010003},
    {1023, button, L"ベル", 46, 49, 29, 10, 0x50010003},
    {1024, button, L"チェリー", 46, 63, 33, 10, 0x50010003},
    {1025, button, L"スイカ", 46, 77, 34, 10, 0x50010003},
    {1026, button, L"リプレイ", 46, 91, 39, 10, 0x50010003},
    {1027, button, L"ボルザーク", 86, 49, 45, 10, 0x50010003},
    {1028, button, L"ミルテ", 86, 63, 36, 10, 0x50010003},
    {1029, button, L"タンペ", 86, 77, 39, 10, 0x50010003},
    {1030, button, L"CHANCE", 86, 91, 39, 10, 0x50010003},
    {1031, button, L"全て", 129, 91, 26, 10, 0x50010003},
    {noId, button, L"オプション(&O)", 7, 107, 151, 29, 0x50020007},
    {1015, button, L"残像", 12, 120, 30, 10, 0x50030003},
    {1013, button, L"Zintraロゴ", 50, 120, 48, 10, 0x50010003},
    {noId, staticClass, nullptr, 0, 144, 215, 14, 0x50021200},  // our notice, checked apart
    {noId, staticClass, L"#103", 159, 106, 55, 29, 0x5000000E},
};

// The line the licence names its holder in, "Copyright (c) <year> <holder>".
std::string licenceCopyrightLine()
{
    std::ifstream licence("Z:" ZINTRA_SOURCE_DIR "/LICENSE");
    std::string line;
    while (std::getline(licence, line))
        if (line.rfind("Copyright", 0) == 0)
            return line;
    return "";
}

std::string narrow(const std::wstring& text)
{
    std::string out(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], int(out.size()), nullptr, nullptr);
    out.pop_back();
    return out;
}

// ---------------------------------------------------------------- dialog template

TEST(ResourcesDialogTemplate, IsClassicInJapaneseAndEnglish)
{
    std::vector<WORD> languages;
    EnumResourceLanguagesW(
        GetModuleHandleW(nullptr), RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) -> BOOL {
            reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages));
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (std::vector<WORD>{english, japanese}));
    for (const WORD language : {japanese, english}) {
        const ResourceBytes bytes = findResource(RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG), language);
        ASSERT_GE(bytes.size, 18u) << language;
        // An extended template starts with version 1 and signature 0xFFFF.
        WORD first[2];
        std::memcpy(first, bytes.data, sizeof first);
        EXPECT_FALSE(first[0] == 1 && first[1] == 0xFFFF) << language;
    }
}

TEST(ResourcesDialogTemplate, HeaderMatchesTheLayout)
{
    const DialogTemplate t = parseTemplate(findResource(RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG)));
    EXPECT_FALSE(t.overran);
    EXPECT_EQ(t.style, 0x80C800C0u);  // pop-up, caption, system menu, modal frame, set font
    EXPECT_EQ(t.extendedStyle, 0u);
    EXPECT_EQ(t.count, 25);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 215);
    EXPECT_EQ(t.cy, 159);
    EXPECT_EQ(t.menu, L"");
    EXPECT_EQ(t.className, L"");
    EXPECT_EQ(narrow(t.title), "Zintra ScreenSaver");
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(narrow(t.face), "ＭＳ Ｐゴシック");
}

TEST(ResourcesDialogTemplate, ControlsMatchTheLayoutInOrder)
{
    const DialogTemplate t = parseTemplate(findResource(RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG)));
    ASSERT_FALSE(t.overran);
    ASSERT_EQ(t.controls.size(), std::size(expectedControls));
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const Control& c = t.controls[i];
        const ExpectedControl& e = expectedControls[i];
        SCOPED_TRACE("control " + std::to_string(i + 1));
        EXPECT_EQ(c.id, e.id);
        // Atoms must match exactly; class names compare without case, as the platform does.
        if (e.className[0] == L'#') {
            EXPECT_EQ(narrow(c.className), narrow(e.className));
        } else {
            EXPECT_EQ(_wcsicmp(c.className.c_str(), e.className), 0) << narrow(c.className);
        }
        if (e.text) {
            EXPECT_EQ(narrow(c.text), narrow(e.text));
        }
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
        EXPECT_EQ(c.style, e.style) << std::hex << c.style;
        EXPECT_EQ(c.extendedStyle, 0u);
        EXPECT_EQ(c.extraBytes, 0);
    }
}

TEST(ResourcesDialogTemplate, NoticeIsOneShortLine)
{
    const DialogTemplate t = parseTemplate(findResource(RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG)));
    ASSERT_EQ(t.controls.size(), 25u);
    const std::wstring notice = t.controls[23].text;
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(notice.find_first_of(L"\r\n"), std::wstring::npos);
    EXPECT_NE(notice.find(L"Zintra"), std::wstring::npos) << narrow(notice);
    EXPECT_NE(narrow(notice).find(licenceCopyrightLine()), std::string::npos) << narrow(notice);
    // It has to fit the 215-unit line in the dialog font.
    deleteSettingsKey();
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    HWND line = GetWindow(GetWindow(item(dialog.window, IDOK), GW_HWNDLAST), GW_HWNDPREV);
    ASSERT_NE(line, nullptr);
    RECT area;
    GetClientRect(line, &area);
    HDC dc = GetDC(line);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog.window, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, notice.c_str(), int(notice.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    EXPECT_LT(extent.cx, area.right);
    deleteSettingsKey();
}

// The windows made from the template come in the same order with the right classes.
TEST(ResourcesDialogTemplate, CreatedControlsFollowTheTemplateOrder)
{
    deleteSettingsKey();
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    const wchar_t* classes[] = {L"Button", L"Edit", L"Static", L"msctls_updown32"};
    auto className = [&](const wchar_t* atom) {
        return atom == button ? classes[0] : atom == edit ? classes[1] : atom == staticClass ? classes[2] : atom;
    };
    HWND child = GetWindow(dialog.window, GW_CHILD);
    for (size_t i = 0; i < std::size(expectedControls); ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        SCOPED_TRACE("control " + std::to_string(i + 1));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(WORD(GetDlgCtrlID(child)), expectedControls[i].id);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        EXPECT_EQ(_wcsicmp(name, className(expectedControls[i].className)), 0) << narrow(name);
        EXPECT_TRUE(IsWindowVisible(child));
    }
    EXPECT_EQ(child, nullptr);
    deleteSettingsKey();
}

// ---------------------------------------------------------------- bitmap and icon

TEST(ResourcesImages, DialogBitmapIs96By43EightBitBottomUp)
{
    const ResourceBytes bytes = findResource(RT_BITMAP, MAKEINTRESOURCEW(IDB_LOGO_SMALL));
    ASSERT_GE(bytes.size, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 96);
    EXPECT_EQ(header.biHeight, 43) << "positive height: stored bottom-up";
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    EXPECT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 256) << header.biClrUsed;
    // Header, 256 table entries and 43 rows of 96 bytes (already a multiple of four).
    EXPECT_GE(bytes.size, 40u + 256 * 4 + 96 * 43);
}

TEST(ResourcesImages, DialogShowsTheBitmapAtItsOwnSize)
{
    deleteSettingsKey();
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    HWND picture = GetWindow(item(dialog.window, IDOK), GW_HWNDLAST);
    ASSERT_NE(picture, nullptr);
    HBITMAP shown = reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(shown, nullptr);
    BITMAP info = {};
    ASSERT_NE(GetObjectW(shown, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 96);
    EXPECT_EQ(info.bmHeight, 43);
    RECT area;
    GetClientRect(picture, &area);
    EXPECT_EQ(area.right, 96);
    EXPECT_EQ(area.bottom, 43);
    deleteSettingsKey();
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInResource;
    WORD id;
};
#pragma pack(pop)

TEST(ResourcesImages, IconGroupHoldsA32By32SixteenColourImage)
{
    const ResourceBytes group = findResource(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_ZINTRA));
    ASSERT_GE(group.size, 6u);
    WORD header[3];
    std::memcpy(header, group.data, sizeof header);
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 1) << "icon, not cursor";
    ASSERT_GE(header[2], 1);
    ASSERT_GE(group.size, 6u + header[2] * sizeof(IconGroupEntry));
    bool found = false;
    for (int i = 0; i < header[2]; ++i) {
        IconGroupEntry entry;
        std::memcpy(&entry, group.data + 6 + i * sizeof entry, sizeof entry);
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
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ZINTRA), IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr);
    if (icon)
        DestroyIcon(icon);
}

// ---------------------------------------------------------------- strings, manifest, version

TEST(ResourcesStrings, DisplayNameIsZintra)
{
    wchar_t text[64] = {};
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), IDS_DESCRIPTION, text, 64), 6);
    EXPECT_STREQ(text, L"Zintra");
}

TEST(ResourcesStrings, ManifestAsksForDpiAwarenessAndNoElevation)
{
    const ResourceBytes bytes = findResource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_NE(bytes.data, nullptr);
    const std::string manifest(reinterpret_cast<const char*>(bytes.data), bytes.size);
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
    const std::wstring copyright(licenceLine.begin(), licenceLine.end());
    // VerQueryValue wants a writable copy of the block.
    std::vector<BYTE> block(bytes.data, bytes.data + bytes.size);
    block.resize(bytes.size * 2);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(query(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The project's version, as CMake configured it.
    const DWORD versionHigh = (ZINTRA_VERSION_MAJOR << 16) | ZINTRA_VERSION_MINOR;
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
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + s.key;
        wchar_t* value = nullptr;
        EXPECT_TRUE(query(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) << narrow(s.key);
        if (value) {
            EXPECT_STREQ(value, s.value) << narrow(s.key);
        }
    }
    FreeLibrary(versionLibrary);
}

}  // namespace
