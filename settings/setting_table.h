// Every setting and every kind under each name a front end gives it, one row each:
// the command lines, the settings pages, the registry, the page's address and the
// dialog's words all follow from these rows or are checked against them.
#pragma once
#include <array>
#include <cstdint>

#include "settings/settings.h"

// A dialog's words in its two languages, access keys ('&') and all.
struct DialogWords {
    const char* english;
    const char* japanese;
};

enum class SettingForm : uint8_t {
    number,    // a whole number from lowest to highest
    kindMask,  // the stored mask of the thirteen flags
    flag,      // 0 or 1
};

struct SettingRow {
    const char* codeName;       // the Settings field; a kind by its PictureKind name
    const char* option;         // the command line's word, without dashes
    const char* character;      // a character's name, which the command line takes too; else null
    bool negatable;             // the command line also takes no-OPTION, which clears it
    const char* pageId;         // the XScreenSaver settings page's widget, or null where it has none
    const char* registryValue;  // the stored value; the thirteen flags share one mask
    int8_t maskBit;             // a flag of the mask: its bit there and in the address's kinds; else -1
    const char* addressKey;     // the page's address key
    DialogWords label;          // the dialog's words for it
    DialogWords group;          // the group box around it
    SettingForm form;
    uint32_t lowest;
    uint32_t highest;
    uint32_t defaultValue;
    uint32_t Settings::*field;  // a flag outside the mask; else null
    const char* valueName;      // --help's name for the value; null for a flag
    const char* help;           // what it does, {range} standing for the range; null for a kind
};

// Where each row stands in settingTable: the count, the mask, the twelve kinds in
// PictureKind order, the "All" box, the trail and the logo.
enum SettingIndex : int {
    countSetting,
    kindsSetting,
    firstKindSetting,
    allKindsSetting = firstKindSetting + pictureKindCount,
    trailSetting,
    logoSetting,
    settingRowCount
};

extern const std::array<SettingRow, settingRowCount> settingTable;

inline const SettingRow& settingRow(SettingIndex index) { return settingTable[index]; }
inline const SettingRow& kindRow(int kind) { return settingTable[firstKindSetting + kind]; }

// The row's value in s, and s with it set (a number or a flag as it is, a mask spread
// over the thirteen flags); nothing is validated.
uint32_t settingValue(const Settings& s, const SettingRow& row);
void setSettingValue(Settings& s, const SettingRow& row, uint32_t value);
