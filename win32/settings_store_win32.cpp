// Loads and saves the settings record in the current user's registry.
#include <windows.h>

#include "settings/settings.h"
#include "win32/settings_store_win32.h"

// Keeps the settings as four DWORD values in one registry key. A load starts from the defaults,
// overlays each value that reads as a DWORD and validates the result; a save creates the key if
// needed and writes every value. Registry calls return their status instead of setting the
// thread's last error, so the code here copies it there for callers to read.
const char storeKeyPath[] = "Software\\Quorvane\\ScreenSaver\\Zintra";

HKEY openSettingsKey(HKEY root, const char* path)
{
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &key);
    if (status == ERROR_SUCCESS)
        return key;
    SetLastError(DWORD(status));
    return nullptr;
}

HKEY createSettingsKey(HKEY root, const char* path)
{
    HKEY key = nullptr;
    const LONG status =
        RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS)
        return key;
    SetLastError(DWORD(status));
    return nullptr;
}

int readDword(HKEY key, const char* name, uint32_t& value)
{
    // Zeroed first, so a value shorter than four bytes reads zero-extended.
    value = 0;
    DWORD type = 0;
    // In: the room in bytes. A longer value fails with ERROR_MORE_DATA instead of overrunning.
    DWORD size = sizeof value;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // Data of another type may already have filled value, so callers must test the result before
    // using it.
    return status == ERROR_SUCCESS && type == REG_DWORD;
}

LONG writeDword(HKEY key, const char* name, uint32_t value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool loadSettings(Settings& s)
{
    setDefaultSettings(s);
    HKEY key = openSettingsKey(HKEY_CURRENT_USER, storeKeyPath);
    if (!key) {
        // No key is a fresh account's state; any other failure hides what was stored.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return false;
        SetLastError(error);
        return true;
    }
    uint32_t value;
    // A stored 0xFFFFFFFF becomes -1 here; values stay unchecked until validateSettings below.
    if (readDword(key, "ObjNum", value))
        s.pictureCount = int32_t(value);
    if (readDword(key, "ObjType", value))
        applyKindMask(s, value);
    if (readDword(key, "Mirage", value))
        s.trail = value;
    if (readDword(key, "DispZintraLogo", value))
        s.showLogo = value;
    validateSettings(s);
    (void)RegCloseKey(key);
    return true;
}

bool saveSettings(const Settings& s)
{
    HKEY key = createSettingsKey(HKEY_CURRENT_USER, storeKeyPath);
    if (!key)
        return false;
    // Each write is tried whatever became of the one before.
    const LONG results[] = {
        writeDword(key, "ObjNum", uint32_t(s.pictureCount)),
        writeDword(key, "ObjType", kindMask(s)),
        writeDword(key, "Mirage", s.trail),
        writeDword(key, "DispZintraLogo", s.showLogo),
    };
    (void)RegCloseKey(key);
    // The first failure in write order is reported: if the second and fourth fail, the second's
    // code is kept. Values already written stay, with no rollback.
    for (const LONG result : results) {
        if (result != ERROR_SUCCESS) {
            SetLastError(DWORD(result));
            return false;
        }
    }
    return true;
}
