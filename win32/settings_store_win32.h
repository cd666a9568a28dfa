// The settings record in the current user's registry, and the registry access under it
// that tests use against the real registry.
#pragma once
#include <windows.h>

#include <cstdint>

#include "settings/settings.h"

// Where the record lives under HKEY_CURRENT_USER.
extern const char storeKeyPath[];

// Opens an existing key for reading only, so that a key the user may read but not
// change still loads; null when it is missing or on any failure, with the registry's
// error code as the thread's last error.
HKEY openSettingsKey(HKEY root, const char* path);
// Opens the key for writing, creating it and any missing parents; null on any failure,
// with the registry's error code as the thread's last error.
// Only a save calls it, so a run that saves nothing leaves no key behind.
HKEY createSettingsKey(HKEY root, const char* path);
// 1 when the value is a REG_DWORD that fits four bytes; value is written either way.
int readDword(HKEY key, const char* name, uint32_t& value);
LONG writeDword(HKEY key, const char* name, uint32_t value);

// The defaults, overlaid with what the key holds, validated. False, with the defaults
// and the registry's error code as the thread's last error, when the key exists but
// could not be opened (a missing key is no failure).
bool loadSettings(Settings& s);
// Writes all four values; false when the key could not be opened or any write failed,
// with the registry's error code as the thread's last error.
bool saveSettings(const Settings& s);
