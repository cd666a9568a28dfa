// The settings record in the current user's registry, and the registry access under it
// that tests use against the real registry.
#pragma once
#include <windows.h>

#include <cstdint>

// Opens the key, creating it and any missing parents; null on any failure.
HKEY openSettingsKey(HKEY root, const char* path);
// 1 when the value is a REG_DWORD that fits four bytes; value is written either way.
int readDword(HKEY key, const char* name, uint32_t& value);
LONG writeDword(HKEY key, const char* name, uint32_t value);

#include "settings/settings.h"

// The stored choices, validated; the defaults where the key or a value is missing.
void loadSettings(Settings& s);
void saveSettings(const Settings& s);
