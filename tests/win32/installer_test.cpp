// The installer run silently: what it installs and registers, the saver started the way
// Windows starts it, and the silent uninstall that takes it all away again.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/win32/test_support_win32.h"
#include "zintra_version.h"

namespace {

const wchar_t uninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintra";
const wchar_t desktopKey[] = L"Control Panel\\Desktop";
const wchar_t saverSetting[] = L"SCRNSAVE.EXE";
const wchar_t otherSaver[] = L"C:\\windows\\system32\\other.scr";

std::wstring installerPath() { return windowsBuildDirectory() + L"\\zintra-" ZINTRA_VERSION L"-setup.exe"; }

std::wstring installedSaverPath()
{
    // This test is a 64-bit program, so this is the real System32, as for the installer.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length) + L"\\zintra.scr";
}

// Where the installer puts its uninstaller: "Program Files\Zintra".
std::wstring installFolder()
{
    wchar_t programFiles[MAX_PATH] = {};
    GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
    return std::wstring(programFiles) + L"\\Zintra";
}

bool readString(HKEY root, const wchar_t* key, const wchar_t* name, std::wstring& value)
{
    wchar_t text[1024];
    DWORD size = sizeof text;
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return false;
    value = text;
    return true;
}

bool keyExists(HKEY root, const wchar_t* key)
{
    HKEY opened;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<char> fileBytes(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool sameFile(const std::wstring& a, const std::wstring& b)
{
    wchar_t longA[MAX_PATH] = {}, longB[MAX_PATH] = {};
    return GetLongPathNameW(a.c_str(), longA, MAX_PATH) && GetLongPathNameW(b.c_str(), longB, MAX_PATH) &&
           lstrcmpiW(longA, longB) == 0;
}

void setCurrentSaver(const wchar_t* path)
{
    if (path)
        RegSetKeyValueW(HKEY_CURRENT_USER, desktopKey, saverSetting, REG_SZ, path,
                        DWORD((lstrlenW(path) + 1) * sizeof(wchar_t)));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, desktopKey, saverSetting);
}

// Runs a command line to its end: its exit code, or -1 when it did not start or end.
DWORD runToEnd(const std::wstring& commandLine)
{
    SaverProcess process(L"", commandLine);
    if (!process.started || !process.waitForExit(60000))
        return DWORD(-1);
    return process.exitCode();
}

// What the uninstaller asked, and how the run went.
struct UninstallRun {
    DWORD exitCode = DWORD(-1);
    std::vector<std::wstring> questions;
};

// The visible top-level windows of a process.
std::vector<HWND> windowsOf(DWORD processId)
{
    std::pair<DWORD, std::vector<HWND>> search = {processId, {}};
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            auto& s = *reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(found);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s.first && IsWindowVisible(window))
                s.second.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.second;
}

std::wstring staticTexts(HWND window)
{
    std::wstring texts;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {}, text[512] = {};
        GetClassNameW(child, name, 16);
        if (_wcsicmp(name, L"Static") == 0 && GetWindowTextW(child, text, 512))
            texts += text;
    }
    return texts;
}

// Clicks through the uninstaller's pages as a user does: the button that moves on
// (Uninstall, then Close) whenever it is enabled, `answer` to every question box (one
// with a Yes button) and `retryAnswer` to every Retry box, noting what each asked.
DWORD clickThrough(SaverProcess& process, int answer, std::vector<std::wstring>& questions, int retryAnswer = IDCANCEL)
{
    for (int round = 0; round < 600; ++round) {
        if (process.waitForExit(100))
            return process.exitCode();
        for (HWND window : windowsOf(process.info.dwProcessId)) {
            if (GetDlgItem(window, IDYES)) {
                questions.push_back(staticTexts(window));
                PostMessageW(window, WM_COMMAND, answer, 0);
            } else if (GetDlgItem(window, IDRETRY)) {
                questions.push_back(staticTexts(window));
                PostMessageW(window, WM_COMMAND, retryAnswer, 0);
            } else if (HWND next = GetDlgItem(window, IDOK); next && IsWindowEnabled(next) && IsWindowVisible(next)) {
                PostMessageW(window, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(next));
            }
        }
    }
    return DWORD(-1);
}

// The registered uninstaller copies itself to the temporary folder, starts the copy with
// "_?=" and the install folder, and ends at once. Doing that here gives the exit code of
// the uninstall itself; under Wine the hand-over also sometimes failed (exit code 2) when
// two uninstalls ran back to back. Without `silent` the pages are clicked through and
// every question is answered with `answer`.
UninstallRun uninstall(bool silent, int answer = IDNO, int retryAnswer = IDCANCEL)
{
    UninstallRun run;
    std::wstring quiet, location;
    if (!readString(HKEY_LOCAL_MACHINE, uninstallKey, L"QuietUninstallString", quiet) ||
        !readString(HKEY_LOCAL_MACHINE, uninstallKey, L"InstallLocation", location))
        return run;
    const std::wstring uninstaller = location + L"\\uninstall.exe";
    EXPECT_EQ(quiet, L"\"" + uninstaller + L"\" /S");
    wchar_t temp[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, temp))
        return run;
    const std::wstring copy = std::wstring(temp) + L"zintra-uninstall-" + std::to_wstring(GetTickCount()) + L".exe";
    if (!CopyFileW(uninstaller.c_str(), copy.c_str(), FALSE))
        return run;
    const std::wstring arguments = (silent ? L"/S _?=" : L"_?=") + location;
    if (silent) {
        run.exitCode = runToEnd(L"\"" + copy + L"\" " + arguments);
    } else {
        SaverProcess process(arguments, L"\"" + copy + L"\"");
        if (process.started)
            run.exitCode = clickThrough(process, answer, run.questions, retryAnswer);
    }
    for (int attempt = 0; attempt < 50 && !DeleteFileW(copy.c_str()); ++attempt)
        Sleep(20);
    return run;
}

void uninstallSilently() { EXPECT_EQ(uninstall(true).exitCode, 0u); }

const wchar_t vendorKey[] = L"Software\\Quorvane";
const wchar_t saverVendorKey[] = L"Software\\Quorvane\\ScreenSaver";

void setValue(const wchar_t* key, const wchar_t* name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value);
}

struct Installer : ::testing::Test {
    std::wstring savedSaver;
    bool hadSaver = false;

    void SetUp() override
    {
        ASSERT_TRUE(fileExists(installerPath())) << "no installer at " << testing::PrintToString(installerPath())
                                                 << " (is makensis installed?)";
        hadSaver = readString(HKEY_CURRENT_USER, desktopKey, saverSetting, savedSaver);
        deleteVendorKeys();
    }
    void TearDown() override
    {
        // Whatever a failed run left behind goes, so the next run starts clean.
        DeleteFileW((installFolder() + L"\\uninstall.exe").c_str());
        DeleteFileW((installFolder() + L"\\LICENSE.txt").c_str());
        DeleteFileW((installFolder() + L"\\Screen saver settings.lnk").c_str());
        RemoveDirectoryW(installFolder().c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, uninstallKey);
        DeleteFileW(installedSaverPath().c_str());
        DeleteFileW((installedSaverPath() + L".new").c_str());
        RemoveDirectoryW(installedSaverPath().c_str());
        setCurrentSaver(hadSaver ? savedSaver.c_str() : nullptr);
        deleteVendorKeys();
    }
};

}  // namespace

TEST_F(Installer, SilentInstallRegistersAndMakesTheCurrentSaverAndSilentUninstallRemovesIt)
{
    storeSettings({{L"ObjNum", 7}});
    setCurrentSaver(otherSaver);
    ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S"), 0u);

    const std::wstring saver = installedSaverPath();
    ASSERT_TRUE(fileExists(saver));
    EXPECT_EQ(fileBytes(saver), fileBytes(saverPath())) << "the installed saver is not the one built";

    const struct {
        const wchar_t* name;
        std::wstring value;
    } entries[] = {
        {L"DisplayName", L"Zintra"},
        {L"DisplayVersion", L"" ZINTRA_VERSION},
        {L"Publisher", L"Quorvane"},
        {L"DisplayIcon", installFolder() + L"\\uninstall.exe,0"},
    };
    for (const auto& entry : entries) {
        std::wstring value;
        EXPECT_TRUE(readString(HKEY_LOCAL_MACHINE, uninstallKey, entry.name, value)) << testing::PrintToString(entry.name);
        EXPECT_EQ(lstrcmpiW(value.c_str(), entry.value.c_str()), 0)
            << testing::PrintToString(entry.name) << ": " << testing::PrintToString(value);
    }
    DWORD sizeKb = 0, size = sizeof sizeKb;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, uninstallKey, L"EstimatedSize", RRF_RT_REG_DWORD, nullptr, &sizeKb,
                           &size),
              ERROR_SUCCESS);
    EXPECT_GE(sizeKb, fileBytes(saver).size() / 1024);
    EXPECT_LT(sizeKb, 4096u);
    std::wstring uninstaller, location;
    ASSERT_TRUE(readString(HKEY_LOCAL_MACHINE, uninstallKey, L"UninstallString", uninstaller));
    ASSERT_TRUE(readString(HKEY_LOCAL_MACHINE, uninstallKey, L"InstallLocation", location));
    EXPECT_EQ(lstrcmpiW(location.c_str(), installFolder().c_str()), 0) << testing::PrintToString(location);
    EXPECT_EQ(uninstaller, L"\"" + location + L"\\uninstall.exe\"");
    EXPECT_TRUE(fileExists(location + L"\\uninstall.exe"));
    EXPECT_TRUE(fileExists(location + L"\\LICENSE.txt"));

    // Windows runs the saver from this value unquoted, so it must hold no space.
    std::wstring current;
    ASSERT_TRUE(readString(HKEY_CURRENT_USER, desktopKey, saverSetting, current));
    EXPECT_EQ(current.find(L' '), std::wstring::npos) << testing::PrintToString(current);
    EXPECT_TRUE(sameFile(current, saver)) << testing::PrintToString(current);
    {
        SaverProcess running(L"/s", current);
        ASSERT_TRUE(running.started);
        HWND window = waitForWindow(nullptr, L"WindowsScreenSaverClass", L"Screen Saver", 10000);
        ASSERT_NE(window, nullptr) << "the installed saver showed no full-screen window";
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(running.waitForExit(10000));
        EXPECT_EQ(running.exitCode(), 0u);
    }

    uninstallSilently();
    EXPECT_FALSE(fileExists(saver));
    EXPECT_FALSE(fileExists(location)) << "the install folder is still there";
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, uninstallKey));
    ASSERT_TRUE(readString(HKEY_CURRENT_USER, desktopKey, saverSetting, current));
    EXPECT_EQ(current, otherSaver) << "the saver current before is not current again";
    // A silent uninstall keeps the user's settings.
    DWORD count = 0;
    size = sizeof count;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, settingsKeyPath, L"ObjNum", RRF_RT_REG_DWORD, nullptr, &count, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(count, 7u);
}

// The finish page opens the screen saver settings through this shortcut, which the
// signed-in user's shell starts: the Control Panel's screen-saver page. The uninstall
// takes it away with the folder.
TEST_F(Installer, SettingsShortcutOpensTheScreenSaverPage)
{
    ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 0u);
    const std::wstring shortcut = installFolder() + L"\\Screen saver settings.lnk";
    ASSERT_TRUE(fileExists(shortcut));
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    EXPECT_TRUE(SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)));
    wchar_t target[MAX_PATH] = {}, arguments[MAX_PATH] = {};
    link->GetPath(target, MAX_PATH, nullptr, 0);
    link->GetArguments(arguments, MAX_PATH);
    file->Release();
    link->Release();
    CoUninitialize();
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(lstrcmpiW(target, (std::wstring(system) + L"\\control.exe").c_str()), 0) << testing::PrintToString(target);
    EXPECT_STREQ(arguments, L"desk.cpl,,@screensaver");
    uninstallSilently();
    EXPECT_FALSE(fileExists(shortcut));
}

// One copyright holder: the installer's version block and the installed saver's name
// the licence's, and the saver's company stays Quorvane.
TEST_F(Installer, VersionBlocksNameTheLicencesHolder)
{
    const std::string line = licenceCopyrightLine();
    ASSERT_FALSE(line.empty());
    const std::wstring copyright(line.begin(), line.end());
    for (const std::wstring& program : {installerPath(), saverPath()}) {
        SCOPED_TRACE(testing::PrintToString(program));
        const std::wstring legal = versionString(program, L"LegalCopyright");
        EXPECT_EQ(legal.compare(0, copyright.size(), copyright), 0) << testing::PrintToString(legal);
        EXPECT_EQ(versionString(program, L"CompanyName"), L"Quorvane");
    }
}

namespace {

// A resource of a program read as data: its bytes, empty when there is none. `name` null
// takes the first of its type.
std::vector<char> programResource(const std::wstring& program, const wchar_t* type, const wchar_t* name)
{
    std::vector<char> bytes;
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return bytes;
    std::wstring first;
    if (!name) {
        EnumResourceNamesW(
            module, type,
            [](HMODULE, LPCWSTR, LPWSTR found, LONG_PTR into) -> BOOL {
                auto& text = *reinterpret_cast<std::wstring*>(into);
                text = IS_INTRESOURCE(found) ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(found)) : found;
                return FALSE;
            },
            reinterpret_cast<LONG_PTR>(&first));
        name = first.c_str();
    }
    if (HRSRC found = FindResourceW(module, name, type)) {
        const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        if (data)
            bytes.assign(data, data + SizeofResource(module, found));
    }
    FreeLibrary(module);
    return bytes;
}

// The sizes of a program's first icon, from its group's directory (0 in a size is 256).
std::vector<int> iconSizes(const std::wstring& program)
{
    const std::vector<char> group = programResource(program, RT_GROUP_ICON, nullptr);
    std::vector<int> sizes;
    if (group.size() < 6)
        return sizes;
    const int count = uint8_t(group[4]) | uint8_t(group[5]) << 8;
    for (int i = 0; i < count && 6 + 14 * size_t(i + 1) <= group.size(); ++i) {
        const int width = uint8_t(group[6 + 14 * i]);
        sizes.push_back(width ? width : 256);
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

}  // namespace

// The installer declares itself per-monitor aware (the system's scale before Windows 10),
// so Windows neither stretches it nor blurs it on a monitor of another scale; its icon,
// which the installed uninstaller and so the installed programs' entry show, has every
// size the shell asks for, and the saver keeps its one image.
TEST_F(Installer, IsPerMonitorAwareAndItsIconHasEverySize)
{
    const std::vector<char> manifestBytes = programResource(installerPath(), RT_MANIFEST, MAKEINTRESOURCEW(1));
    const std::string manifest(manifestBytes.begin(), manifestBytes.end());
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find(">PerMonitorV2,System</dpiAwareness>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << manifest;

    const std::vector<int> every = {16, 24, 32, 48, 256};
    EXPECT_EQ(iconSizes(installerPath()), every);
    EXPECT_EQ(iconSizes(saverPath()), std::vector<int>{32}) << "the saver's own icon is one image";
    ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 0u);
    std::wstring icon;
    ASSERT_TRUE(readString(HKEY_LOCAL_MACHINE, uninstallKey, L"DisplayIcon", icon));
    EXPECT_EQ(lstrcmpiW(icon.c_str(), (installFolder() + L"\\uninstall.exe,0").c_str()), 0)
        << testing::PrintToString(icon);
    EXPECT_EQ(iconSizes(installFolder() + L"\\uninstall.exe"), every);
    uninstallSilently();
}

TEST_F(Installer, AnotherCurrentSaverStaysThroughInstallAndUninstall)
{
    // /KEEPSAVER leaves the current saver alone; the uninstall then must not clear a
    // setting that names another saver.
    setCurrentSaver(otherSaver);
    ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 0u);
    ASSERT_TRUE(fileExists(installedSaverPath()));
    std::wstring current;
    EXPECT_TRUE(readString(HKEY_CURRENT_USER, desktopKey, saverSetting, current));
    EXPECT_EQ(current, otherSaver);

    uninstallSilently();
    EXPECT_FALSE(fileExists(installedSaverPath()));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, uninstallKey));
    EXPECT_TRUE(readString(HKEY_CURRENT_USER, desktopKey, saverSetting, current));
    EXPECT_EQ(current, otherSaver);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, settingsKeyPath));
}

TEST_F(Installer, SaverThatCannotBeWrittenEndsWithExitCodeTwoAndLeavesNothing)
{
    // A folder in the saver's place: the file cannot be written.
    ASSERT_TRUE(CreateDirectoryW(installedSaverPath().c_str(), nullptr));
    setCurrentSaver(otherSaver);
    EXPECT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S"), 2u);
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, uninstallKey));
    EXPECT_FALSE(fileExists(installFolder()));
    std::wstring current;
    EXPECT_TRUE(readString(HKEY_CURRENT_USER, desktopKey, saverSetting, current));
    EXPECT_EQ(current, otherSaver);
}

// The uninstall clears away what Zintra left in the user's registry and nothing else:
// a settings key without values goes without a question, with the vendor's keys above
// it that it leaves empty; a key that holds anything else stays.
TEST_F(Installer, UninstallRemovesAnEmptySettingsKeyAndTheVendorKeysItLeavesEmpty)
{
    const wchar_t otherProduct[] = L"Software\\Quorvane\\Other";
    const struct {
        const char* name;
        bool emptySettingsKey;
        const wchar_t* keptValueIn;  // a value that is not Zintra's, or null
    } cases[] = {
        {"empty settings key", true, nullptr},
        {"no key at all", false, nullptr},
        {"another product of the vendor", true, otherProduct},
        {"a value of the vendor's own", true, vendorKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deleteVendorKeys();
        ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 0u);
        if (c.emptySettingsKey)
            storeSettings({});
        if (c.keptValueIn)
            setValue(c.keptValueIn, L"Kept", 1);
        uninstallSilently();
        EXPECT_FALSE(userKeyExists(settingsKeyPath));
        EXPECT_FALSE(userKeyExists(saverVendorKey));
        EXPECT_EQ(userKeyExists(vendorKey), c.keptValueIn != nullptr);
        if (c.keptValueIn) {
            DWORD kept = 0, size = sizeof kept;
            EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, c.keptValueIn, L"Kept", RRF_RT_REG_DWORD, nullptr, &kept, &size),
                      ERROR_SUCCESS);
        }
    }
}

// Run by hand, the uninstaller asks once before it removes stored settings: Yes takes
// them with the keys above them, No keeps them; a key without values is not asked about.
TEST_F(Installer, UninstallAsksBeforeRemovingStoredSettings)
{
    const struct {
        const char* name;
        bool stored;
        int answer;
        bool settingsStay;
    } cases[] = {
        {"settings stored, Yes", true, IDYES, false},
        {"settings stored, No", true, IDNO, true},
        {"empty key, no question", false, IDNO, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deleteVendorKeys();
        ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 0u);
        if (c.stored)
            storeSettings({{L"ObjNum", 5}, {L"Mirage", 1}});
        else
            storeSettings({});
        const UninstallRun run = uninstall(false, c.answer);
        EXPECT_EQ(run.exitCode, 0u);
        ASSERT_EQ(run.questions.size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_NE(run.questions[0].find(L"settings"), std::wstring::npos) << testing::PrintToString(run.questions[0]);
        }
        EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, uninstallKey)) << "the uninstall did not run";
        DWORD values = 0;
        EXPECT_EQ(userKeyExists(settingsKeyPath, &values), c.settingsStay);
        EXPECT_EQ(userKeyExists(vendorKey), c.settingsStay);
        if (c.settingsStay) {
            EXPECT_EQ(values, 2u);
        }
    }
}

namespace {

const wchar_t activeValue[] = L"ScreenSaveActive";
const wchar_t timeoutValue[] = L"ScreenSaveTimeOut";
// Group Policy's screen-saver values, which Windows takes before the user's own.
const wchar_t policyKey[] = L"Software\\Policies\\Microsoft\\Windows\\Control Panel\\Desktop";
using PolicyValues = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
void setPolicy(const PolicyValues& values)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, policyKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, policyKey);
    for (const auto& value : values)
        RegSetKeyValueW(HKEY_CURRENT_USER, policyKey, value.first, REG_SZ, value.second,
                        DWORD((lstrlenW(value.second) + 1) * sizeof(wchar_t)));
}

// A string value of the desktop settings; null deletes it.
void setDesktopValue(const wchar_t* name, const wchar_t* value)
{
    if (value)
        RegSetKeyValueW(HKEY_CURRENT_USER, desktopKey, name, REG_SZ, value,
                        DWORD((lstrlenW(value) + 1) * sizeof(wchar_t)));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, desktopKey, name);
}

// The value as text, or "(none)" when there is no such value.
std::wstring desktopValue(const wchar_t* name)
{
    std::wstring value;
    return readString(HKEY_CURRENT_USER, desktopKey, name, value) ? value : L"(none)";
}

bool saverActive()
{
    BOOL active = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) && active;
}

// Turns the saver on or off as the display settings do. Once Wine's display driver is
// loaded (as in the installer, which has windows) the system answers from the X server's
// screen saver, so the state is set through the system, never in the registry alone.
// Answers whether the system then says so: asking also sends Wine's buffered request to
// the X server before the installer asks.
bool setSaverActive(bool on)
{
    ReleaseDC(nullptr, GetDC(nullptr));  // loads the display driver
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, on, nullptr, SPIF_UPDATEINIFILE);
    return saverActive() == on;
}

// Keeps the screen-saver state of the desktop settings through a test.
struct InstallerSaverState : Installer {
    std::wstring savedActive, savedTimeout;
    bool hadActive = false, hadTimeout = false, wasActive = false;

    void SetUp() override
    {
        Installer::SetUp();
        ReleaseDC(nullptr, GetDC(nullptr));
        wasActive = saverActive();
        hadActive = readString(HKEY_CURRENT_USER, desktopKey, activeValue, savedActive);
        hadTimeout = readString(HKEY_CURRENT_USER, desktopKey, timeoutValue, savedTimeout);
    }
    void TearDown() override
    {
        setPolicy({});
        SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, wasActive, nullptr, 0);
        setDesktopValue(activeValue, hadActive ? savedActive.c_str() : nullptr);
        setDesktopValue(timeoutValue, hadTimeout ? savedTimeout.c_str() : nullptr);
        Installer::TearDown();
    }
};

}  // namespace

// Making Zintra current turns the saver on through the system, as the display settings
// do, and gives it a wait only when none is set; the uninstall puts back what the
// install changed in the desktop settings, value for value, and where there was none
// leaves none, but not what the user changed since.
TEST_F(InstallerSaverState, UninstallPutsBackWhatMakingZintraCurrentChanged)
{
    const wchar_t none[] = L"(none)";
    const wchar_t laterSaver[] = L"C:\\windows\\system32\\later.scr";
    enum Between { nothing, installAgain, userSetsAWait, userChoosesASaver, earlierVersion };
    const struct {
        const char* what;
        const wchar_t* saverBefore;    // null: none named
        bool activeBefore;             // the system's state
        bool activeValueBefore;        // false: no ScreenSaveActive value
        const wchar_t* timeoutBefore;  // null: no value
        const wchar_t* arguments;
        Between between;
        const wchar_t* activeAfterInstall;
        const wchar_t* timeoutAfterInstall;
        const wchar_t* saverAfterUninstall;  // null: as before
        const wchar_t* activeAfterUninstall;
        const wchar_t* timeoutAfterUninstall;
    } cases[] = {
        {"off, no wait", otherSaver, false, true, nullptr, L"/S", nothing, L"1", L"600", nullptr, L"0", none},
        {"off, own wait", otherSaver, false, true, L"300", L"/S", nothing, L"1", L"300", nullptr, L"0", L"300"},
        {"on, no wait", otherSaver, true, true, nullptr, L"/S", nothing, L"1", L"600", nullptr, L"1", none},
        {"on, a wait of 0", otherSaver, true, true, L"0", L"/S", nothing, L"1", L"600", nullptr, L"1", L"0"},
        {"no saver, no values", nullptr, false, false, nullptr, L"/S", nothing, L"1", L"600", nullptr, none, none},
        {"on, no saver named", nullptr, true, true, L"300", L"/S", nothing, L"1", L"300", nullptr, L"1", L"300"},
        {"off, installed twice", otherSaver, false, true, nullptr, L"/S", installAgain, L"1", L"600", nullptr, L"0",
         none},
        {"off, not made current", otherSaver, false, true, nullptr, L"/S /KEEPSAVER", nothing, L"0", none, nullptr,
         L"0", none},
        {"the user's wait since", otherSaver, false, true, nullptr, L"/S", userSetsAWait, L"1", L"600", nullptr, L"0",
         L"120"},
        {"the user's saver since", otherSaver, false, true, nullptr, L"/S", userChoosesASaver, L"1", L"600",
         laterSaver, L"1", L"600"},
        // An earlier version noted nothing: the account is left without a saver, off,
        // and the wait, which the user may have set, stays.
        {"made current by an earlier version", otherSaver, false, true, nullptr, L"/S", earlierVersion, L"1",
         L"600", none, none, L"600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentSaver(c.saverBefore);
        ASSERT_TRUE(setSaverActive(c.activeBefore));
        if (!c.activeValueBefore)
            setDesktopValue(activeValue, nullptr);
        setDesktopValue(timeoutValue, c.timeoutBefore);
        const std::wstring saverBefore = desktopValue(saverSetting), activeBefore = desktopValue(activeValue),
                           timeoutBefore = desktopValue(timeoutValue);
        if (c.between == earlierVersion) {
            // What an earlier version leaves: Zintra current, on, a wait, and no note.
            ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S"), 0u);
            deleteVendorKeys();
        }
        ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" " + c.arguments), 0u);
        if (c.between == installAgain) {
            ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" " + c.arguments), 0u);
        }
        EXPECT_EQ(desktopValue(activeValue), c.activeAfterInstall);
        EXPECT_EQ(desktopValue(timeoutValue), c.timeoutAfterInstall);
        if (c.between == userSetsAWait)
            setDesktopValue(timeoutValue, L"120");
        if (c.between == userChoosesASaver)
            setCurrentSaver(laterSaver);

        uninstallSilently();
        EXPECT_EQ(desktopValue(saverSetting), c.saverAfterUninstall ? c.saverAfterUninstall : saverBefore);
        EXPECT_EQ(desktopValue(activeValue), c.activeAfterUninstall);
        EXPECT_EQ(desktopValue(timeoutValue), c.timeoutAfterUninstall);
        if (c.between == nothing || c.between == installAgain) {
            EXPECT_EQ(desktopValue(activeValue), activeBefore) << "not as before the install";
            EXPECT_EQ(desktopValue(timeoutValue), timeoutBefore) << "not as before the install";
            EXPECT_EQ(saverActive(), c.activeBefore) << "the system's state is not as before";
        }
        EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, uninstallKey));
        EXPECT_FALSE(userKeyExists(vendorKey)) << "the install's note stayed";
    }
}

// A policy's values are Windows' own: the install writes none of what a policy sets (a
// saver a policy names leaves the user's choice alone altogether), and the uninstall
// leaves what it did not write.
TEST_F(InstallerSaverState, WritesNothingAPolicySets)
{
    const struct {
        const char* what;
        PolicyValues policy;
        bool namesZintra;  // SCRNSAVE.EXE names Zintra after the install
        const wchar_t* activeAfterInstall;
        const wchar_t* timeoutAfterInstall;
    } cases[] = {
        {"a policy names another saver", {{L"SCRNSAVE.EXE", L"C:\\policy\\forced.scr"}}, false, L"0", L"(none)"},
        {"a policy turns savers off", {{L"ScreenSaveActive", L"0"}}, true, L"0", L"600"},
        {"a policy sets the wait", {{L"ScreenSaveTimeOut", L"900"}}, true, L"1", L"(none)"},
        {"a policy makes savers secure", {{L"ScreenSaverIsSecure", L"1"}}, true, L"1", L"600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentSaver(otherSaver);
        ASSERT_TRUE(setSaverActive(false));
        setDesktopValue(timeoutValue, nullptr);
        setPolicy(c.policy);
        ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S"), 0u);
        const std::wstring named = desktopValue(saverSetting);
        EXPECT_EQ(sameFile(named, installedSaverPath()), c.namesZintra) << testing::PrintToString(named);
        if (!c.namesZintra) {
            EXPECT_EQ(named, otherSaver);
        }
        EXPECT_EQ(desktopValue(activeValue), c.activeAfterInstall);
        EXPECT_EQ(desktopValue(timeoutValue), c.timeoutAfterInstall);
        EXPECT_EQ(desktopValue(L"ScreenSaverIsSecure"), L"(none)");
        uninstallSilently();
        EXPECT_EQ(desktopValue(saverSetting), otherSaver);
        EXPECT_EQ(desktopValue(activeValue), L"0");
        EXPECT_EQ(desktopValue(timeoutValue), L"(none)");
        setPolicy({});
    }
}

namespace {

// The first visible dialog of the process (NSIS's wizard), or null once the time is up.
HWND waitForProcessDialog(DWORD processId, DWORD milliseconds)
{
    struct Search {
        DWORD processId;
        HWND found;
    } search = {processId, nullptr};
    const DWORD start = GetTickCount();
    do {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (owner != s->processId || !IsWindowVisible(window) || lstrcmpW(name, L"#32770") != 0)
                    return TRUE;
                s->found = window;
                return FALSE;
            },
            LPARAM(&search));
        if (search.found)
            return search.found;
        pumpMessages(20);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

// GetWindowText does not ask another process's controls; WM_GETTEXT does.
std::wstring windowText(HWND window)
{
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 2048, LPARAM(text), SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

template <typename Visit>
void forEachVisibleChild(HWND wizard, Visit visit)
{
    std::vector<HWND> children;
    EnumChildWindows(
        wizard,
        [](HWND child, LPARAM data) -> BOOL {
            if (IsWindowVisible(child))
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
            return TRUE;
        },
        LPARAM(&children));
    for (HWND child : children)
        visit(child);
}

// Every text the wizard shows, one window's a line.
std::wstring pageText(HWND wizard)
{
    std::wstring text;
    forEachVisibleChild(wizard, [&](HWND child) { text += windowText(child) + L"\n"; });
    return text;
}

// The page's text once it holds `part`; what it held last when the time is up.
std::wstring waitForPageText(HWND wizard, const std::wstring& part, DWORD milliseconds = 15000)
{
    const DWORD start = GetTickCount();
    std::wstring text;
    do {
        text = pageText(wizard);
        if (text.find(part) != std::wstring::npos)
            break;
        pumpMessages(50);
    } while (GetTickCount() - start < milliseconds);
    return text;
}

HWND visibleChild(HWND wizard, const wchar_t* className, const std::function<bool(HWND)>& match)
{
    HWND found = nullptr;
    forEachVisibleChild(wizard, [&](HWND child) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (!found && lstrcmpiW(name, className) == 0 && match(child))
            found = child;
    });
    return found;
}

// The wizard's own buttons: 1 is Next, I Agree, Install, Finish, Uninstall and Close.
void press(HWND wizard, int id)
{
    PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(wizard, id)));
}

std::wstring lowered(std::wstring text)
{
    CharLowerBuffW(&text[0], DWORD(text.size()));
    return text;
}

std::wstring accountName()
{
    wchar_t name[256] = {};
    DWORD length = 256;
    GetUserNameW(name, &length);
    return name;
}

// A committed picture, at its own size or loaded at another: 0xRRGGBB words, top row
// first.
std::vector<uint32_t> committedPicture(const wchar_t* name, int& width, int& height)
{
    // The source tree through Wine's drive Z:, the Unix root.
    const std::wstring path = std::wstring(L"Z:" ZINTRA_SOURCE_DIR L"/packaging/") + name;
    HBITMAP bitmap = HBITMAP(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, width, height, LR_LOADFROMFILE));
    std::vector<uint32_t> pixels = bitmapPixels(bitmap, width, height);
    if (bitmap)
        DeleteObject(bitmap);
    return pixels;
}

// A committed picture shown in `image` in its whole height with its own proportions,
// whatever width the page's font gives its place: at 96 dpi the picture made for it
// pixel for pixel, in a higher place the one made for 200 % as Windows loads it at the
// place's size (pixel for pixel where the place is twice as high).
void expectCommittedPicture(HWND image, const wchar_t* small, const wchar_t* large, int madeHeightAt96, UINT dpi)
{
    ASSERT_NE(image, nullptr) << "no picture on the page";
    RECT place;
    GetWindowRect(image, &place);
    const int width = place.right - place.left, height = place.bottom - place.top;
    int madeWidth = 0, madeHeight = 0, largeWidth = 0, largeHeight = 0;
    (void)committedPicture(small, madeWidth, madeHeight);
    (void)committedPicture(large, largeWidth, largeHeight);
    ASSERT_EQ(madeHeight, madeHeightAt96);
    EXPECT_EQ(largeWidth, 2 * madeWidth) << "no picture for 200 %";
    EXPECT_EQ(largeHeight, 2 * madeHeight) << "no picture for 200 %";
    if (dpi == 96) {
        EXPECT_EQ(height, madeHeight);
    } else {
        EXPECT_GT(height, madeHeight);
    }
    EXPECT_NEAR(double(width) / height, double(madeWidth) / madeHeight, 1.0 / height)
        << "shown " << width << "x" << height << ", made " << madeWidth << "x" << madeHeight;
    int expectedWidth = width, expectedHeight = height;
    const std::vector<uint32_t> picture =
        committedPicture(height > madeHeight ? large : small, expectedWidth, expectedHeight);
    ASSERT_EQ(picture.size(), size_t(width) * height) << "the committed picture did not load";
    // At 192 dpi the window is wider than the test's screen: what of the picture is on
    // it, at least its left half, is compared.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_TRUE(place.left >= 0 && place.top >= 0 && place.bottom <= screenHeight);
    const int shownWidth = std::min(width, screenWidth - int(place.left));
    ASSERT_GE(shownWidth * 2, width) << "the picture is mostly off the screen";
    // Read again for a while: on a busy machine the page may not have drawn it yet.
    int differing = -1;
    for (int attempt = 0; attempt < 30 && differing != 0; ++attempt) {
        if (attempt)
            Sleep(100);
        const std::vector<uint32_t> screen = grabPixels(nullptr, screenWidth, screenHeight);
        differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < shownWidth; ++x)
                differing +=
                    screen[size_t(place.top + y) * screenWidth + place.left + x] != picture[size_t(y) * width + x];
    }
    EXPECT_EQ(differing, 0) << "pixels of the page's " << width << "x" << height
                            << " picture that are not the committed picture's";
}

// The welcome and finish pages' picture, 164x314 at 96 dpi (its place under Wine's
// dialog font 191 pixels wide at 96 dpi, on Windows 164; 471 high at 144 dpi and 579 at
// 192).
void expectWelcomePicture(HWND wizard, UINT dpi = 96)
{
    HWND image = visibleChild(wizard, L"Static", [](HWND child) {
        return GetDlgCtrlID(child) != 1046 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
    });
    expectCommittedPicture(image, L"welcome.bmp", L"welcome-2x.bmp", 314, dpi);
}

// The header's picture of the other pages, 150x57 at 96 dpi.
void expectHeaderPicture(HWND wizard, UINT dpi = 96)
{
    HWND image = GetDlgItem(wizard, 1046);
    ASSERT_TRUE(image && IsWindowVisible(image)) << "no header picture";
    expectCommittedPicture(image, L"header.bmp", L"header-2x.bmp", 57, dpi);
}

// The components' tick boxes at the DPI of the run: the first row (always installed)
// ticked and fixed, the second ticked, each the committed strip's picture (the one made
// for 200 % above 96 dpi) at the size of 16 pixels at that DPI, pixel for pixel, its
// magenta the tree's background.
void expectTickBoxes(HWND tree, UINT dpi)
{
    ASSERT_NE(tree, nullptr);
    const int size = MulDiv(16, int(dpi), 96);
    int stripWidth = 6 * size, stripHeight = size;
    const std::vector<uint32_t> strip =
        committedPicture(size > 16 ? L"checks-2x.bmp" : L"checks.bmp", stripWidth, stripHeight);
    ASSERT_EQ(strip.size(), size_t(6 * size) * size) << "the committed strip did not load";
    RECT client;
    GetClientRect(tree, &client);
    POINT origin = {0, 0};
    ClientToScreen(tree, &origin);
    const int rowHeight = int(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    ASSERT_GE(rowHeight, size);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        int row, state;
    } boxes[] = {{0, 5}, {1, 2}};
    for (const auto& box : boxes) {
        SCOPED_TRACE("row " + std::to_string(box.row));
        bool found = false;
        for (int attempt = 0; attempt < 30 && !found; ++attempt) {
            if (attempt)
                Sleep(100);
            const std::vector<uint32_t> screen = grabPixels(nullptr, screenWidth, screenHeight);
            auto at = [&](int x, int y) { return screen[size_t(origin.y + y) * screenWidth + origin.x + x]; };
            const uint32_t background = at(client.right - 2, box.row * rowHeight + 1);
            // Where the tree put the box along its row: the first place it matches.
            for (int top = box.row * rowHeight; !found && top + size <= (box.row + 1) * rowHeight; ++top)
                for (int left = 0; !found && left + size <= 4 * size && left + size <= client.right; ++left) {
                    bool same = true;
                    for (int y = 0; same && y < size; ++y)
                        for (int x = 0; same && x < size; ++x) {
                            const uint32_t made = strip[size_t(y) * 6 * size + box.state * size + x];
                            same = at(left + x, top + y) == (made == 0xff00ff ? background : made);
                        }
                    found = same;
                }
        }
        EXPECT_TRUE(found) << "no " << size << "-pixel tick box of the committed strip in the row";
    }
}

// Points at item `row` of the components tree, as the mouse does to show its description.
void pointAtComponent(HWND tree, int row)
{
    const int rowHeight = int(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    POINT at = {40, rowHeight * row + rowHeight / 2};
    ClientToScreen(tree, &at);
    // From a pixel beside it, so that the move is one the tree sees.
    SetCursorPos(at.x + 1, at.y);
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = LONG(at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    move.mi.dy = LONG(at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
}

// Interactive runs change the saver's state as silent ones do.
struct InstallerPages : InstallerSaverState {};

}  // namespace

// The pages as a user meets them, through to the uninstaller's: each says what the choice
// to make Zintra current does and for whom, the finish page says what was done and offers
// the screen saver settings, the welcome and finish pages show the picture, and the
// uninstaller names the file it removes.
TEST_F(InstallerPages, SayWhatEachChoiceDoesAndShowThePicture)
{
    const std::wstring account = accountName();
    ASSERT_FALSE(account.empty());
    const struct {
        const char* what;
        const wchar_t* arguments;
        bool madeCurrent;
        const wchar_t* finishText;
        PolicyValues policy;
        bool offersSettings;  // a policy that names another saver, or turns savers off, leaves nothing to choose
    } cases[] = {
        {"made current", L"",
         true,
         L"Zintra is installed and is now the screen saver of the account ", {}, true},
        {"kept the other saver", L"/KEEPSAVER", false,
         L"Zintra is installed. Choose it, and its pictures, in the screen saver settings.", {}, true},
        {"a policy names another saver and turns savers off", L"", false,
         L"Zintra is installed, but it is not the screen saver: a policy of this computer sets the screen saver of "
         L"the account ",
         {{L"SCRNSAVE.EXE", L"C:\\policy\\forced.scr"}, {L"ScreenSaveActive", L"0"}}, false},
        {"a policy names another saver", L"", false,
         L"Zintra is installed, but it is not the screen saver: a policy of this computer sets the screen saver of "
         L"the account ",
         {{L"SCRNSAVE.EXE", L"C:\\policy\\forced.scr"}}, false},
        {"a policy names Zintra", L"", false, L"a policy of this computer makes it the screen saver of the account ",
         {{L"SCRNSAVE.EXE", L"C:\\windows\\system32\\zintra.scr"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentSaver(otherSaver);
        setPolicy(c.policy);
        SaverProcess installer(c.arguments, L"\"" + installerPath() + L"\"");
        ASSERT_TRUE(installer.started);
        HWND wizard = waitForProcessDialog(installer.info.dwProcessId, 15000);
        ASSERT_NE(wizard, nullptr) << "the installer showed no wizard";

        std::wstring text = waitForPageText(wizard, L"Welcome to Zintra");
        EXPECT_NE(text.find(L"where every account of this computer can choose it"), std::wstring::npos) << text;
        EXPECT_NE(text.find(L"changes the screen saver of one account only: the account this installer runs as, " +
                            account + L"."),
                  std::wstring::npos)
            << text;
        EXPECT_NE(text.find(L"another administrator's"), std::wstring::npos) << text;
        EXPECT_EQ(text.find(L"every user of this computer"), std::wstring::npos) << text;
        expectWelcomePicture(wizard);
        press(wizard, IDOK);

        waitForPageText(wizard, L"License Agreement");
        press(wizard, IDOK);

        const std::wstring componentsText =
            L"Making it current changes the screen saver of the account " + account + L" only.";
        text = waitForPageText(wizard, componentsText);
        EXPECT_NE(text.find(componentsText), std::wstring::npos) << text;
        HWND tree = visibleChild(wizard, L"SysTreeView32", [](HWND) { return true; });
        ASSERT_NE(tree, nullptr);
        expectHeaderPicture(wizard);
        if (c.madeCurrent)
            expectTickBoxes(tree, 96);
        // The second row first: NSIS counts the first, selected row as pointed at already.
        const struct {
            int row;
            std::wstring description;
        } components[] = {
            {1, L"Zintra becomes the screen saver of the account " + account +
                    L" only, turned on and starting after 10 minutes unless a wait is set. Uninstalling puts these "
                    L"settings back as they were."},
            {0, L"The screen saver zintra.scr in the Windows system folder, where every account of this computer can "
                L"choose it"},
        };
        for (const auto& component : components) {
            // Pointing again until it shows: the tree may not yet take the first move.
            for (int attempt = 0; attempt < 10 && text.find(component.description) == std::wstring::npos; ++attempt) {
                pointAtComponent(tree, component.row);
                text = waitForPageText(wizard, component.description, 500);
            }
            EXPECT_NE(text.find(component.description), std::wstring::npos) << "row " << component.row << ": " << text;
        }
        press(wizard, IDOK);

        text = waitForPageText(wizard, L"Completing Zintra");
        EXPECT_NE(text.find(c.finishText), std::wstring::npos) << text;
        EXPECT_EQ(text.find(L"is now the screen saver") != std::wstring::npos, c.madeCurrent) << text;
        if (c.policy.size() == 2) {
            EXPECT_NE(text.find(L"C:\\policy\\forced.scr"), std::wstring::npos) << text;
            EXPECT_NE(text.find(L"A policy of this computer turns the screen saver off for the account " + account +
                                L": no screen saver starts while it does."),
                      std::wstring::npos)
                << text;
        }
        if (c.madeCurrent) {
            EXPECT_EQ(text.find(L"Choose it"), std::wstring::npos) << text;
        }
        // Wine has no power plan to read: nothing said of the display, no wait offered.
        EXPECT_EQ(text.find(L"The power plan turns the display off"), std::wstring::npos) << text;
        EXPECT_EQ(visibleChild(wizard, L"Button",
                               [](HWND child) { return windowText(child).find(L"Start the screen saver") == 0; }),
                  nullptr);
        HWND openSettings = visibleChild(wizard, L"Button", [](HWND child) {
            return windowText(child) == L"Open the screen saver settings";
        });
        EXPECT_EQ(openSettings != nullptr, c.offersSettings) << text;
        if (openSettings) {
            EXPECT_EQ(SendMessageW(openSettings, BM_GETCHECK, 0, 0), BST_CHECKED);
            // Wine has no display settings to open; the box is left unticked.
            SendMessageW(openSettings, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        expectWelcomePicture(wizard);
        press(wizard, IDOK);
        ASSERT_TRUE(installer.waitForExit(15000));
        EXPECT_EQ(installer.exitCode(), 0u);
        std::wstring current;
        ASSERT_TRUE(readString(HKEY_CURRENT_USER, desktopKey, saverSetting, current));
        EXPECT_EQ(current != otherSaver, c.madeCurrent) << testing::PrintToString(current);

        // The uninstaller, run as its hand-over to the temporary folder runs it.
        std::wstring location;
        ASSERT_TRUE(readString(HKEY_LOCAL_MACHINE, uninstallKey, L"InstallLocation", location));
        wchar_t temp[MAX_PATH];
        ASSERT_TRUE(GetTempPathW(MAX_PATH, temp));
        const std::wstring copy = std::wstring(temp) + L"zintra-uninstall-pages.exe";
        ASSERT_TRUE(CopyFileW((location + L"\\uninstall.exe").c_str(), copy.c_str(), FALSE));
        {
            SaverProcess uninstaller(L"_?=" + location, L"\"" + copy + L"\"");
            ASSERT_TRUE(uninstaller.started);
            wizard = waitForProcessDialog(uninstaller.info.dwProcessId, 15000);
            ASSERT_NE(wizard, nullptr) << "the uninstaller showed no wizard";
            text = waitForPageText(wizard, L"Uninstalling from");
            EXPECT_NE(lowered(text).find(lowered(L"the file " + installedSaverPath() + L",")), std::wstring::npos)
                << text;
            press(wizard, IDOK);
            waitForPageText(wizard, L"Uninstall was completed successfully");
            press(wizard, IDOK);
            ASSERT_TRUE(uninstaller.waitForExit(15000));
            EXPECT_EQ(uninstaller.exitCode(), 0u);
        }
        for (int attempt = 0; attempt < 50 && !DeleteFileW(copy.c_str()); ++attempt)
            Sleep(20);
        EXPECT_FALSE(fileExists(installedSaverPath()));
    }
}

namespace {

// The tests' installer, which reads the power plan's display waits from this key (Wine
// has no power plans): seconds on mains power and on battery, and whether there is one.
std::wstring powerPlanInstallerPath() { return windowsBuildDirectory() + L"\\tests\\zintra-power-plan-setup.exe"; }
const wchar_t powerPlanKey[] = L"Software\\Zintra Tests\\Power plan";

void setPowerPlan(const wchar_t* ac, const wchar_t* dc, bool battery)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, powerPlanKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, powerPlanKey);
    const std::pair<const wchar_t*, const wchar_t*> values[] = {{L"AC", ac}, {L"DC", dc}, {L"Battery", battery ? L"1" : L"0"}};
    for (const auto& value : values)
        if (value.second)
            RegSetKeyValueW(HKEY_CURRENT_USER, powerPlanKey, value.first, REG_SZ, value.second,
                            DWORD((lstrlenW(value.second) + 1) * sizeof(wchar_t)));
}

struct InstallerDisplayOff : InstallerSaverState {
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, powerPlanKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, powerPlanKey);
        InstallerSaverState::TearDown();
    }
};

const wchar_t displayOffText[] = L"The power plan turns the display off ";

}  // namespace

// Where the power plan turns the display off at or before the saver's wait (Windows'
// default plan: 10 minutes on mains power, 5 on battery), the finish page says so and
// offers half the display's wait, unticked: the wait changes only when the user ticks
// it, and the uninstall puts it back. A wait a policy sets is not offered to change;
// a display that turns off later, or never, is not mentioned; nor is one on battery
// where there is no battery.
TEST_F(InstallerDisplayOff, TheFinishPageSaysWhenTheDisplayTurnsOffFirstAndOffersAShorterWait)
{
    ASSERT_TRUE(fileExists(powerPlanInstallerPath()));
    const struct {
        const char* what;
        const wchar_t* ac;
        const wchar_t* dc;
        bool battery;
        const wchar_t* timeoutBefore;  // the user's wait, null for none
        PolicyValues policy;
        const wchar_t* note;   // a part of what the page says, null for nothing said
        const wchar_t* offer;  // the box's text, null for no box
        bool tick;
        const wchar_t* timeoutAfterInstall;
    } cases[] = {
        {"a laptop on the default plan", L"600", L"300", true, nullptr, {},
         L"The power plan turns the display off after 10 minutes on mains power and after 5 minutes on battery, no "
         L"later than the screen saver's wait of 10 minutes: Zintra would start with the display already off",
         L"Start the screen saver after 2 minutes instead", true, L"120"},
        {"a desktop on the default plan, not ticked", L"600", L"300", false, nullptr, {},
         L"turns the display off after 10 minutes on mains power, no later than",
         L"Start the screen saver after 5 minutes instead", false, L"600"},
        {"the user's own wait", L"600", L"300", true, L"300", {},
         L"The power plan turns the display off after 5 minutes on battery, no later than the screen saver's wait of 5 "
         L"minutes",
         L"Start the screen saver after 2 minutes instead", false, L"300"},
        {"the user's shorter wait", L"600", L"300", true, L"240", {}, nullptr, nullptr, false, L"240"},
        {"the display off later", L"1200", L"900", true, nullptr, {}, nullptr, nullptr, false, L"600"},
        {"the display never off", L"0", L"0", true, nullptr, {}, nullptr, nullptr, false, L"600"},
        {"the plan unknown", nullptr, nullptr, false, nullptr, {}, nullptr, nullptr, false, L"600"},
        {"a policy's wait", L"600", nullptr, false, nullptr, {{L"ScreenSaveTimeOut", L"900"}},
         L"after 10 minutes on mains power, no later than the screen saver's wait of 15 minutes", nullptr, false,
         L"(none)"},
        {"a policy turns savers off", L"60", nullptr, false, nullptr, {{L"ScreenSaveActive", L"0"}}, nullptr, nullptr,
         false, L"600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentSaver(otherSaver);
        ASSERT_TRUE(setSaverActive(false));
        setDesktopValue(timeoutValue, c.timeoutBefore);
        const std::wstring timeoutBefore = desktopValue(timeoutValue);
        setPolicy(c.policy);
        setPowerPlan(c.ac, c.dc, c.battery);
        SaverProcess installer(L"", L"\"" + powerPlanInstallerPath() + L"\"");
        ASSERT_TRUE(installer.started);
        HWND wizard = waitForProcessDialog(installer.info.dwProcessId, 15000);
        ASSERT_NE(wizard, nullptr);
        for (const wchar_t* page : {L"Welcome to Zintra", L"License Agreement", L"Choose Components"}) {
            waitForPageText(wizard, page);
            press(wizard, IDOK);
        }
        const std::wstring text = waitForPageText(wizard, L"Completing Zintra");
        if (c.note) {
            EXPECT_NE(text.find(c.note), std::wstring::npos) << text;
        } else {
            EXPECT_EQ(text.find(displayOffText), std::wstring::npos) << text;
        }
        HWND offer = visibleChild(wizard, L"Button", [](HWND child) {
            return windowText(child).find(L"Start the screen saver after") == 0;
        });
        EXPECT_EQ(offer != nullptr, c.offer != nullptr) << text;
        if (offer && c.offer) {
            EXPECT_EQ(windowText(offer), c.offer);
            EXPECT_EQ(SendMessageW(offer, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "ticked unasked";
            if (c.tick)
                SendMessageW(offer, BM_SETCHECK, BST_CHECKED, 0);
        }
        if (HWND openSettings = visibleChild(wizard, L"Button", [](HWND child) {
                return windowText(child) == L"Open the screen saver settings";
            }))
            SendMessageW(openSettings, BM_SETCHECK, BST_UNCHECKED, 0);
        press(wizard, IDOK);
        ASSERT_TRUE(installer.waitForExit(15000));
        EXPECT_EQ(installer.exitCode(), 0u);
        EXPECT_EQ(desktopValue(timeoutValue), c.timeoutAfterInstall);

        uninstallSilently();
        EXPECT_EQ(desktopValue(timeoutValue), timeoutBefore) << "the uninstall did not put the wait back";
        setPolicy({});
    }
}

// A silent install says the same in its log but never changes the wait.
TEST_F(InstallerDisplayOff, ASilentInstallKeepsItsWait)
{
    setCurrentSaver(otherSaver);
    ASSERT_TRUE(setSaverActive(false));
    setDesktopValue(timeoutValue, nullptr);
    setPowerPlan(L"300", L"120", true);
    ASSERT_EQ(runToEnd(L"\"" + powerPlanInstallerPath() + L"\" /S"), 0u);
    EXPECT_EQ(desktopValue(timeoutValue), L"600");
    uninstallSilently();
    EXPECT_EQ(desktopValue(timeoutValue), L"(none)");
}

namespace {

// A preview of the installed saver inside a window of this process, as the screen saver
// settings run it: while it runs, it holds the installed file.
struct InstalledPreview {
    HWND parent = nullptr;
    std::unique_ptr<SaverProcess> process;

    InstalledPreview()
    {
        registerWindowClass(L"ZintraInstallerPreviewParent", DefWindowProcW);
        parent = CreateWindowExW(0, L"ZintraInstallerPreviewParent", L"settings", WS_POPUP | WS_VISIBLE, 700, 500,
                                 152, 112, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        process.reset(new SaverProcess(L"/p " + std::to_wstring(reinterpret_cast<uintptr_t>(parent)),
                                       L"\"" + installedSaverPath() + L"\""));
    }
    ~InstalledPreview() { end(); }
    bool shown() { return parent && waitForWindow(parent, L"WindowsScreenSaverClass", L"Preview", 10000); }
    // Closing the settings: the parent goes, and the preview with it.
    bool end()
    {
        if (parent && IsWindow(parent))
            DestroyWindow(parent);
        parent = nullptr;
        return process->waitForExit(10000);
    }
};

const wchar_t sessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// The files Windows deletes or renames at its next start, lower-cased, one after another.
std::wstring pendingAtRestart()
{
    std::vector<wchar_t> names(32768);
    DWORD size = DWORD(names.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, sessionManagerKey, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ,
                     nullptr, names.data(), &size) != ERROR_SUCCESS)
        return L"";
    std::wstring all(names.data(), size / sizeof(wchar_t));
    return lowered(all);
}

}  // namespace

// With the screen saver settings open, their preview runs the installed saver and holds
// its file: the installer says so and asks to close them, and Retry then installs; the
// uninstaller asks the same, and after Cancel says that the file goes at the next
// restart, offers the restart and ends with 3010.
TEST_F(InstallerPages, ARunningPreviewIsNamedAndWaitedFor)
{
    setCurrentSaver(otherSaver);
    ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 0u);
    {
        InstalledPreview preview;
        ASSERT_TRUE(preview.shown()) << "the installed saver showed no preview";
        SaverProcess installer(L"/KEEPSAVER", L"\"" + installerPath() + L"\"");
        ASSERT_TRUE(installer.started);
        HWND wizard = waitForProcessDialog(installer.info.dwProcessId, 15000);
        ASSERT_NE(wizard, nullptr);
        for (const wchar_t* page : {L"Welcome to Zintra", L"License Agreement", L"Choose Components"}) {
            waitForPageText(wizard, page);
            press(wizard, IDOK);
        }
        HWND box = nullptr;
        for (int round = 0; round < 150 && !box; ++round) {
            installer.waitForExit(100);
            for (HWND window : windowsOf(installer.info.dwProcessId))
                if (GetDlgItem(window, IDRETRY))
                    box = window;
        }
        ASSERT_NE(box, nullptr) << "the installer did not ask to close the running saver";
        const std::wstring asked = staticTexts(box);
        EXPECT_NE(asked.find(L"is in use, most likely by the preview in the screen saver settings"), std::wstring::npos)
            << testing::PrintToString(asked);
        EXPECT_NE(asked.find(L"then choose Retry"), std::wstring::npos) << testing::PrintToString(asked);
        ASSERT_TRUE(preview.end());
        PostMessageW(box, WM_COMMAND, IDRETRY, 0);
        const std::wstring text = waitForPageText(wizard, L"Completing Zintra");
        EXPECT_NE(text.find(L"Completing Zintra"), std::wstring::npos) << text;
        if (HWND openSettings = visibleChild(wizard, L"Button", [](HWND child) {
                return windowText(child) == L"Open the screen saver settings";
            }))
            SendMessageW(openSettings, BM_SETCHECK, BST_UNCHECKED, 0);
        press(wizard, IDOK);
        ASSERT_TRUE(installer.waitForExit(15000));
        EXPECT_EQ(installer.exitCode(), 0u) << "Retry did not install";
    }

    const std::wstring pendingBefore = pendingAtRestart();
    InstalledPreview preview;
    ASSERT_TRUE(preview.shown());
    const UninstallRun run = uninstall(false, IDNO, IDCANCEL);
    EXPECT_EQ(run.exitCode, 3010u) << "a restart is needed";
    ASSERT_EQ(run.questions.size(), 2u) << "the close question and the restart question";
    EXPECT_NE(run.questions[0].find(L"most likely by the preview in the screen saver settings"), std::wstring::npos)
        << testing::PrintToString(run.questions[0]);
    EXPECT_NE(run.questions[1].find(L"is still in use, so it is removed when Windows restarts, not now."),
              std::wstring::npos)
        << testing::PrintToString(run.questions[1]);
    EXPECT_NE(run.questions[1].find(L"Restart Windows now?"), std::wstring::npos);
    const std::wstring pending = pendingAtRestart();
    EXPECT_NE(pending.find(lowered(installedSaverPath())), std::wstring::npos) << "not marked for deletion at restart";
    // The test's prefix restarts with the next wineboot: what was noted here goes.
    if (pendingBefore.empty())
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, sessionManagerKey, L"PendingFileRenameOperations");
    ASSERT_TRUE(preview.end());
}

// A silent install runs when no one is there, which is when the saver runs: over a
// running saver it installs everything, leaves the new saver beside the running one to
// be renamed over it at the restart, and ends with 3010. A silent uninstall while it
// runs leaves it to be removed at the restart, and ends with 3010. Wine's restart
// (wineboot -r) carries out what was queued, as Windows does when it starts.
TEST_F(Installer, SilentRunsOverARunningSaverLeaveItForTheRestartAndEndWith3010)
{
    setCurrentSaver(otherSaver);
    ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 0u);
    // Only the saver file left, so that the silent install must write everything else.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, uninstallKey), ERROR_SUCCESS);
    for (const wchar_t* name : {L"\\uninstall.exe", L"\\LICENSE.txt", L"\\Screen saver settings.lnk"})
        ASSERT_TRUE(DeleteFileW((installFolder() + name).c_str()));
    const std::wstring saver = installedSaverPath(), next = saver + L".new";
    auto endRunning = [](SaverProcess& running, HWND window) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return running.waitForExit(10000);
    };
    {
        SaverProcess running(L"/s", L"\"" + saver + L"\"");
        ASSERT_TRUE(running.started);
        HWND window = waitForWindow(nullptr, L"WindowsScreenSaverClass", L"Screen Saver", 10000);
        ASSERT_NE(window, nullptr) << "the installed saver showed no full-screen window";

        EXPECT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 3010u);
        EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, uninstallKey));
        EXPECT_TRUE(fileExists(installFolder() + L"\\uninstall.exe"));
        EXPECT_TRUE(fileExists(installFolder() + L"\\LICENSE.txt"));
        EXPECT_EQ(fileBytes(next), fileBytes(saverPath())) << "the new saver does not wait beside the running one";
        // The rename at the restart, over the running file: source, then "!" (replace)
        // and the target.
        const std::wstring queued = std::wstring(L"\\??\\") + lowered(next) + L'\0' + L"!\\??\\" + lowered(saver) + L'\0';
        EXPECT_NE(pendingAtRestart().find(queued), std::wstring::npos)
            << "not queued: " << testing::PrintToString(pendingAtRestart());
        ASSERT_TRUE(IsWindow(window)) << "the install ended the running saver";
        ASSERT_TRUE(endRunning(running, window));
    }
    // What stands in the saver's place until the restart, told apart from the new one.
    {
        std::ofstream older(saver.c_str(), std::ios::binary | std::ios::trunc);
        older << "the saver before";
    }
    ASSERT_EQ(runToEnd(L"wineboot.exe -r"), 0u);
    EXPECT_EQ(fileBytes(saver), fileBytes(saverPath())) << "the restart did not put the new saver in place";
    EXPECT_FALSE(fileExists(next));
    EXPECT_EQ(pendingAtRestart().find(lowered(saver)), std::wstring::npos);
    {
        SaverProcess running(L"/s", L"\"" + saver + L"\"");
        ASSERT_TRUE(running.started);
        HWND window = waitForWindow(nullptr, L"WindowsScreenSaverClass", L"Screen Saver", 10000);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(uninstall(true).exitCode, 3010u);
        EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, uninstallKey));
        const std::wstring removal = std::wstring(L"\\??\\") + lowered(saver) + L'\0' + L'\0';
        EXPECT_NE(pendingAtRestart().find(removal), std::wstring::npos)
            << "not marked for deletion: " << testing::PrintToString(pendingAtRestart());
        ASSERT_TRUE(endRunning(running, window));
    }
    ASSERT_EQ(runToEnd(L"wineboot.exe -r"), 0u);
    EXPECT_FALSE(fileExists(saver)) << "the restart did not remove the saver";
}

// A silent uninstall takes a new saver that an install left for the restart at once, so
// that the restart does not rename it into place after the uninstall.
TEST_F(Installer, SilentUninstallTakesASaverLeftForTheRestart)
{
    setCurrentSaver(otherSaver);
    ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 0u);
    const std::wstring saver = installedSaverPath(), next = saver + L".new";
    const std::wstring pendingBefore = pendingAtRestart();
    {
        SaverProcess running(L"/s", L"\"" + saver + L"\"");
        ASSERT_TRUE(running.started);
        HWND window = waitForWindow(nullptr, L"WindowsScreenSaverClass", L"Screen Saver", 10000);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S /KEEPSAVER"), 3010u);
        ASSERT_TRUE(fileExists(next));
        EXPECT_EQ(uninstall(true).exitCode, 3010u);
        EXPECT_FALSE(fileExists(next)) << "the waiting saver would be renamed into place at the restart";
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(running.waitForExit(10000));
    }
    // The test's prefix restarts with the next wineboot: what was noted here goes.
    if (pendingBefore.empty())
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, sessionManagerKey, L"PendingFileRenameOperations");
}

namespace {

UINT runDpi()
{
    const char* set = std::getenv("ZINTRA_LOG_PIXELS");
    return set ? UINT(std::atoi(set)) : 96;
}

struct InstallerPictureDpi : Installer {};

}  // namespace

// At the DPI of the run (the run sets the prefix's LogPixels) the welcome page shows the
// picture made for it, the next pages the header and the components page the tick
// boxes made for it; Cancel then ends the installer as cancelled.
TEST_F(InstallerPictureDpi, PagesShowThePicturesForTheirDpi)
{
    SaverProcess installer(L"", L"\"" + installerPath() + L"\"");
    ASSERT_TRUE(installer.started);
    HWND wizard = waitForProcessDialog(installer.info.dwProcessId, 15000);
    ASSERT_NE(wizard, nullptr);
    waitForPageText(wizard, L"Welcome to Zintra");
    expectWelcomePicture(wizard, runDpi());
    press(wizard, IDOK);
    // The whole window on the screen, its header's picture at the right too.
    SetWindowPos(wizard, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    waitForPageText(wizard, L"License Agreement");
    expectHeaderPicture(wizard, runDpi());
    press(wizard, IDOK);
    waitForPageText(wizard, L"Choose Components");
    expectHeaderPicture(wizard, runDpi());
    expectTickBoxes(visibleChild(wizard, L"SysTreeView32", [](HWND) { return true; }), runDpi());
    press(wizard, IDCANCEL);
    for (int round = 0; round < 100 && !installer.waitForExit(100); ++round)
        for (HWND window : windowsOf(installer.info.dwProcessId))
            if (GetDlgItem(window, IDYES))
                PostMessageW(window, WM_COMMAND, IDYES, 0);  // "Are you sure you want to quit?"
    ASSERT_TRUE(installer.waitForExit(5000));
    EXPECT_FALSE(fileExists(installedSaverPath()));
}
