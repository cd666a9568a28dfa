// The installer run silently: what it installs and registers, the saver started the way
// Windows starts it, and the silent uninstall that takes it all away again.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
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

// The registered uninstaller copies itself to the temporary folder, starts the copy with
// "_?=" and the install folder, and ends at once. Doing that here gives the exit code of
// the uninstall itself; under Wine the hand-over also sometimes failed (exit code 2) when
// two uninstalls ran back to back.
void uninstallSilently()
{
    std::wstring quiet, location;
    ASSERT_TRUE(readString(HKEY_LOCAL_MACHINE, uninstallKey, L"QuietUninstallString", quiet));
    ASSERT_TRUE(readString(HKEY_LOCAL_MACHINE, uninstallKey, L"InstallLocation", location));
    const std::wstring uninstaller = location + L"\\uninstall.exe";
    EXPECT_EQ(quiet, L"\"" + uninstaller + L"\" /S");
    wchar_t temp[MAX_PATH];
    ASSERT_TRUE(GetTempPathW(MAX_PATH, temp));
    const std::wstring copy = std::wstring(temp) + L"zintra-uninstall-" + std::to_wstring(GetTickCount()) + L".exe";
    ASSERT_TRUE(CopyFileW(uninstaller.c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(runToEnd(L"\"" + copy + L"\" /S _?=" + location), 0u);
    for (int attempt = 0; attempt < 50 && !DeleteFileW(copy.c_str()); ++attempt)
        Sleep(20);
}

struct Installer : ::testing::Test {
    std::wstring savedSaver;
    bool hadSaver = false;

    void SetUp() override
    {
        ASSERT_TRUE(fileExists(installerPath())) << "no installer at " << testing::PrintToString(installerPath())
                                                 << " (is makensis installed?)";
        hadSaver = readString(HKEY_CURRENT_USER, desktopKey, saverSetting, savedSaver);
        deleteSettingsKey();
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
        deleteSettingsKey();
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

namespace {

const wchar_t activeValue[] = L"ScreenSaveActive";
const wchar_t timeoutValue[] = L"ScreenSaveTimeOut";
const wchar_t saverWasOffValue[] = L"ScreenSaverWasOffFor";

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
        SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, wasActive, nullptr, 0);
        setDesktopValue(activeValue, hadActive ? savedActive.c_str() : nullptr);
        setDesktopValue(timeoutValue, hadTimeout ? savedTimeout.c_str() : nullptr);
        Installer::TearDown();
    }
};

}  // namespace

// Making Zintra current turns the saver on through the system, as the display settings
// do, and gives it a wait only when none is set; the uninstall turns it off again only
// for the account whose saver was off before.
TEST_F(InstallerSaverState, MakingZintraCurrentTurnsTheSaverOnAndUninstallRestoresOffOnly)
{
    const struct {
        const char* what;
        bool activeBefore;
        const wchar_t* timeoutBefore;
        const wchar_t* arguments;
        bool installTwice;          // the second install finds the saver on, as the first left it
        bool recordedForSomeoneElse;  // the install's note names another account's profile
        const wchar_t* activeAfterInstall;
        const wchar_t* timeoutAfterInstall;
        const wchar_t* activeAfterUninstall;
    } cases[] = {
        {"off, no wait", false, nullptr, L"/S", false, false, L"1", L"600", L"0"},
        {"off, own wait", false, L"300", L"/S", false, false, L"1", L"300", L"0"},
        {"on, no wait", true, nullptr, L"/S", false, false, L"1", L"600", L"1"},
        {"on, a wait of 0", true, L"0", L"/S", false, false, L"1", L"600", L"1"},
        {"off, installed twice", false, L"300", L"/S", true, false, L"1", L"300", L"0"},
        {"off, noted for another account", false, nullptr, L"/S", false, true, L"1", L"600", L"1"},
        {"off, not made current", false, nullptr, L"/S /KEEPSAVER", false, false, L"0", L"(none)", L"0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentSaver(otherSaver);
        ASSERT_TRUE(setSaverActive(c.activeBefore));
        setDesktopValue(timeoutValue, c.timeoutBefore);
        ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" " + c.arguments), 0u);
        if (c.installTwice) {
            ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" " + c.arguments), 0u);
        }
        EXPECT_EQ(desktopValue(activeValue), c.activeAfterInstall);
        EXPECT_EQ(desktopValue(timeoutValue), c.timeoutAfterInstall);
        if (c.recordedForSomeoneElse)
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, uninstallKey, saverWasOffValue, REG_SZ, L"C:\\users\\someone-else",
                            DWORD(sizeof L"C:\\users\\someone-else"));

        uninstallSilently();
        EXPECT_EQ(desktopValue(activeValue), c.activeAfterUninstall);
        EXPECT_EQ(desktopValue(timeoutValue), c.timeoutAfterInstall) << "the uninstall changed the wait";
        EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, uninstallKey));
    }
}
