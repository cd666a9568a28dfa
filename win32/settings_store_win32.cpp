// Loads and saves the settings record in the current user's registry.
#include <windows.h>

#include "settings/settings.h"
#include "win32/settings_store_win32.h"

static const char settingsKeyPath[] = "Software\\Quorvane\\ScreenSaver\\Zintra";

HKEY openSettingsKey(HKEY root, const char* path)
{
    HKEY key = nullptr;
    const LONG status = RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                        &key, nullptr);
    return status == ERROR_SUCCESS ? key : nullptr;
}

int readDword(HKEY key, const char* name, uint32_t& value)
{
    // Zeroed first, so a value shorter than four bytes reads zero-extended.
    value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    return status == ERROR_SUCCESS && type == REG_DWORD;
}

LONG writeDword(HKEY key, const char* name, uint32_t value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void loadSettings(Settings& settings)
{
    setDefaultSettings(settings);
    HKEY key = openSettingsKey(HKEY_CURRENT_USER, settingsKeyPath);
    if (!key)
        return;
    uint32_t value;
    if (readDword(key, "ObjNum", value))
        settings.objNum = int32_t(value);
    if (readDword(key, "ObjType", value))
        applyKindMask(settings, value);
    if (readDword(key, "Mirage", value))
        settings.mirage = value;
    if (readDword(key, "DispZintraLogo", value))
        settings.dispLogo = value;
    validateSettings(settings);
    (void)RegCloseKey(key);
}

void saveSettings(const Settings& settings)
{
    HKEY key = openSettingsKey(HKEY_CURRENT_USER, settingsKeyPath);
    if (!key)
        return;
    // Each write is tried whatever became of the one before.
    (void)writeDword(key, "ObjNum", uint32_t(settings.objNum));
    (void)writeDword(key, "ObjType", kindMask(settings));
    (void)writeDword(key, "Mirage", settings.mirage);
    (void)writeDword(key, "DispZintraLogo", settings.dispLogo);
    (void)RegCloseKey(key);
}
