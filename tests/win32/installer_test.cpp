// The installer run silently: what it installs and registers, the saver started the way
// Windows starts it, and the silent uninstall that takes it all away again.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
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
// (Uninstall, then Close) whenever it is enabled, and `answer` to every question box
// (one with a Yes button), noting what each asked.
DWORD clickThrough(SaverProcess& process, int answer, std::vector<std::wstring>& questions)
{
    for (int round = 0; round < 600; ++round) {
        if (process.waitForExit(100))
            return process.exitCode();
        for (HWND window : windowsOf(process.info.dwProcessId)) {
            if (GetDlgItem(window, IDYES)) {
                questions.push_back(staticTexts(window));
                PostMessageW(window, WM_COMMAND, answer, 0);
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
UninstallRun uninstall(bool silent, int answer = IDNO)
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
            run.exitCode = clickThrough(process, answer, run.questions);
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
        RemoveDirectoryW(installFolder().c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, uninstallKey);
        DeleteFileW(installedSaverPath().c_str());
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
        {L"DisplayIcon", saver + L",0"},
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
    EXPECT_FALSE(readString(HKEY_CURRENT_USER, desktopKey, saverSetting, current))
        << "Zintra is still the current saver: " << testing::PrintToString(current);
    // A silent uninstall keeps the user's settings.
    DWORD count = 0;
    size = sizeof count;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, settingsKeyPath, L"ObjNum", RRF_RT_REG_DWORD, nullptr, &count, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(count, 7u);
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
