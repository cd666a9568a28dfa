// The settings store on the real registry: missing key, wrong types and sizes,
// out-of-range values, and the round trip.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "settings/settings.h"
#include "win32/settings_store_win32.h"
#include "win32/settings_store_win32.h"
#include "tests/win32/test_support_win32.h"

namespace {

struct StoredValue {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
};

std::vector<BYTE> word(DWORD value) { return {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)}; }

void store(const std::vector<StoredValue>& values)
{
    deleteSettingsKey();
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& v : values)
        ASSERT_EQ(RegSetValueExW(key, v.name, 0, v.type, v.data.data(), DWORD(v.data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

bool keyExists(DWORD* valueCount)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, valueCount, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(key);
    return true;
}

DWORD readBack(const wchar_t* name, DWORD* type)
{
    DWORD value = 0xDEADBEEF, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, settingsKeyPath, name, RRF_RT_ANY, type, &value, &size) != ERROR_SUCCESS)
        *type = REG_NONE;
    return value;
}

struct SettingsStore : ::testing::Test {
    Settings settings = {};
    void TearDown() override { deleteSettingsKey(); }
};

}  // namespace

TEST_F(SettingsStore, NoKeyLoadsTheDefaultsAndLeavesAnEmptyKey)
{
    deleteSettingsKey();
    std::memset(&settings, 0x33, sizeof settings);
    loadSettings(settings);
    EXPECT_EQ(settings.objNum, 1);
    EXPECT_EQ(kindMask(settings), 0x0001u);
    EXPECT_EQ(settings.mirage, 0u);
    EXPECT_EQ(settings.dispLogo, 1u);
    DWORD values = 99;
    EXPECT_TRUE(keyExists(&values));
    EXPECT_EQ(values, 0u);
}

TEST_F(SettingsStore, LoadsWhatIsStoredOrEachFieldsDefault)
{
    const struct {
        const char* name;
        std::vector<StoredValue> values;
        int32_t objNum;
        uint32_t mask;
        uint32_t mirage;
        uint32_t dispLogo;
    } cases[] = {
        {"all four valid",
         {{L"ObjNum", REG_DWORD, word(20)}, {L"ObjType", REG_DWORD, word(0x801)}, {L"Mirage", REG_DWORD, word(1)},
          {L"DispZintraLogo", REG_DWORD, word(0)}},
         20, 0x801, 1, 0},
        {"count 0", {{L"ObjNum", REG_DWORD, word(0)}}, 1, 1, 0, 1},
        {"count 21", {{L"ObjNum", REG_DWORD, word(21)}}, 1, 1, 0, 1},
        {"count minus one", {{L"ObjNum", REG_DWORD, word(0xFFFFFFFF)}}, 1, 1, 0, 1},
        {"count as a string", {{L"ObjNum", REG_SZ, {'5', 0, 0, 0}}}, 1, 1, 0, 1},
        {"count as four binary bytes", {{L"ObjNum", REG_BINARY, word(5)}}, 1, 1, 0, 1},
        {"count longer than four bytes", {{L"ObjNum", REG_DWORD, {7, 0, 0, 0, 0, 0, 0, 0}}}, 1, 1, 0, 1},
        {"count in two bytes reads zero-extended", {{L"ObjNum", REG_DWORD, {7, 0}}}, 7, 1, 0, 1},
        {"count in one byte reads zero-extended", {{L"ObjNum", REG_DWORD, {12}}}, 12, 1, 0, 1},
        {"kinds all and above", {{L"ObjType", REG_DWORD, word(0xFFFFFFFF)}}, 1, 0x1FFF, 0, 1},
        {"kinds none: default selection", {{L"ObjType", REG_DWORD, word(0x1000)}}, 1, 0x0001, 0, 1},
        {"kinds missing, others present",
         {{L"ObjNum", REG_DWORD, word(3)}, {L"Mirage", REG_DWORD, word(1)}, {L"DispZintraLogo", REG_DWORD, word(1)}},
         3, 0x0001, 1, 1},
        {"kinds as a string", {{L"ObjType", REG_SZ, {'9', 0}}}, 1, 0x0001, 0, 1},
        {"trail 2", {{L"Mirage", REG_DWORD, word(2)}}, 1, 1, 0, 1},
        {"logo 2", {{L"DispZintraLogo", REG_DWORD, word(2)}}, 1, 1, 0, 1},
        {"logo 0", {{L"DispZintraLogo", REG_DWORD, word(0)}}, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        store(c.values);
        loadSettings(settings);
        EXPECT_EQ(settings.objNum, c.objNum) << c.name;
        EXPECT_EQ(kindMask(settings), c.mask) << c.name;
        EXPECT_EQ(settings.mirage, c.mirage) << c.name;
        EXPECT_EQ(settings.dispLogo, c.dispLogo) << c.name;
    }
}

TEST_F(SettingsStore, SavesFourDwordsAndLoadsThemBack)
{
    deleteSettingsKey();
    setDefaultSettings(settings);
    saveSettings(settings);
    const struct {
        const wchar_t* name;
        DWORD value;
    } defaults[] = {{L"ObjNum", 1}, {L"ObjType", 1}, {L"Mirage", 0}, {L"DispZintraLogo", 1}};
    for (const auto& d : defaults) {
        DWORD type;
        EXPECT_EQ(readBack(d.name, &type), d.value) << d.name;
        EXPECT_EQ(type, DWORD(REG_DWORD)) << d.name;
    }

    Settings chosen{};
    setDefaultSettings(chosen);
    chosen.objNum = 7;
    chosen.kindEnabled[0] = 0;
    chosen.kindEnabled[4] = 1;
    chosen.kindEnabled[7] = 1;
    chosen.mirage = 1;
    chosen.dispLogo = 0;
    settings = chosen;
    saveSettings(settings);
    DWORD type;
    EXPECT_EQ(readBack(L"ObjType", &type), 0x90u);
    std::memset(&settings, 0, sizeof settings);
    loadSettings(settings);
    EXPECT_EQ(0, std::memcmp(&settings, &chosen, sizeof chosen));
}

TEST_F(SettingsStore, RegistryPrimitives)
{
    HKEY key = openSettingsKey(HKEY_CURRENT_USER, "Software\\Quorvane\\ZintraTest\\Deep\\Path");
    ASSERT_NE(key, nullptr) << "missing parents are created";
    EXPECT_EQ(writeDword(key, "Word", 0x12345678), ERROR_SUCCESS);
    uint32_t value = 0;
    EXPECT_EQ(readDword(key, "Word", value), 1);
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_EQ(readDword(key, "Missing", value), 0);
    RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane\\ZintraTest");
    EXPECT_EQ(openSettingsKey(HKEY(uintptr_t(0x12345)), "x"), nullptr) << "a bad root yields null";
}
