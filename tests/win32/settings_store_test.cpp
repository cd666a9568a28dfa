// The settings store on the real registry: missing key, wrong types and sizes,
// out-of-range values, the round trip, and keys the user may read but not change.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "settings/settings.h"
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

DWORD readBack(const wchar_t* name, DWORD* type)
{
    DWORD value = 0xDEADBEEF, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, settingsKeyPath, name, RRF_RT_ANY, type, &value, &size) != ERROR_SUCCESS)
        *type = REG_NONE;
    return value;
}

// On a fresh account, settings stored apart from the defaults in every field (count 7,
// kinds 0x90, trail, no logo) in a key whose DACL then denies the given access.
DeniedKey storedKeyDenying(DWORD deniedAccess)
{
    deleteVendorKeys();
    storeSettings({{L"ObjNum", 7}, {L"ObjType", 0x90}, {L"Mirage", 1}, {L"DispZintraLogo", 0}});
    return DeniedKey(settingsKeyPath, deniedAccess);
}

struct SettingsStore : ::testing::Test {
    void TearDown() override { deleteSettingsKey(); }
};

}  // namespace

// Only a save makes the key: loading from a fresh account leaves it as it was.
TEST_F(SettingsStore, NoKeyLoadsTheDefaultsAndMakesNoKey)
{
    deleteVendorKeys();
    Settings s;
    std::memset(&s, 0x33, sizeof s);
    loadSettings(s);
    EXPECT_EQ(s.pictureCount, 1);
    EXPECT_EQ(kindMask(s), 0x0001u);
    EXPECT_EQ(s.trail, 0u);
    EXPECT_EQ(s.showLogo, 1u);
    EXPECT_FALSE(userKeyExists(L"Software\\Quorvane"));
}

TEST_F(SettingsStore, LoadsWhatIsStoredOrEachFieldsDefault)
{
    const struct {
        const char* name;
        std::vector<StoredValue> values;
        int32_t pictureCount;
        uint32_t mask;
        uint32_t trail;
        uint32_t showLogo;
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
        Settings s;
        std::memset(&s, 0x33, sizeof s);
        loadSettings(s);
        EXPECT_EQ(s.pictureCount, c.pictureCount) << c.name;
        EXPECT_EQ(kindMask(s), c.mask) << c.name;
        EXPECT_EQ(s.trail, c.trail) << c.name;
        EXPECT_EQ(s.showLogo, c.showLogo) << c.name;
    }
}

TEST_F(SettingsStore, SavesFourDwordsAndLoadsThemBack)
{
    deleteVendorKeys();
    Settings defaultRecord;
    setDefaultSettings(defaultRecord);
    EXPECT_TRUE(saveSettings(defaultRecord)) << "missing parents are made";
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
    chosen.pictureCount = 7;
    chosen.kindEnabled[0] = 0;
    chosen.kindEnabled[4] = 1;
    chosen.kindEnabled[7] = 1;
    chosen.trail = 1;
    chosen.showLogo = 0;
    EXPECT_TRUE(saveSettings(chosen));
    DWORD type;
    EXPECT_EQ(readBack(L"ObjType", &type), 0x90u);
    Settings loaded;
    std::memset(&loaded, 0, sizeof loaded);
    loadSettings(loaded);
    EXPECT_EQ(0, std::memcmp(&loaded, &chosen, sizeof chosen));
}

TEST_F(SettingsStore, RegistryPrimitives)
{
    const char deepPath[] = "Software\\Quorvane\\ZintraTest\\Deep\\Path";
    EXPECT_EQ(openSettingsKey(HKEY_CURRENT_USER, deepPath), nullptr) << "opening creates nothing";
    EXPECT_FALSE(userKeyExists(L"Software\\Quorvane\\ZintraTest"));
    HKEY key = createSettingsKey(HKEY_CURRENT_USER, deepPath);
    ASSERT_NE(key, nullptr) << "missing parents are created";
    EXPECT_EQ(writeDword(key, "Word", 0x12345678), ERROR_SUCCESS);
    RegCloseKey(key);
    key = openSettingsKey(HKEY_CURRENT_USER, deepPath);
    ASSERT_NE(key, nullptr);
    uint32_t value = 0;
    EXPECT_EQ(readDword(key, "Word", value), 1);
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_EQ(readDword(key, "Missing", value), 0);
    EXPECT_NE(writeDword(key, "Word", 1), ERROR_SUCCESS) << "a key opened for loading is read-only";
    RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane\\ZintraTest");
    EXPECT_EQ(openSettingsKey(HKEY(uintptr_t(0x12345)), "x"), nullptr) << "a bad root yields null";
    EXPECT_EQ(createSettingsKey(HKEY(uintptr_t(0x12345)), "x"), nullptr) << "a bad root yields null";
}

// A key the user may read but not change (a DACL denying it, as a policy may set):
// loading still reads every stored value, a save says it failed, with the registry's
// reason, and leaves what is stored alone; with the access back the same save works.
TEST_F(SettingsStore, KeyThatMayBeReadButNotChanged)
{
    DeniedKey denial = storedKeyDenying(KEY_SET_VALUE);
    ASSERT_TRUE(denial.applied);
    Settings loaded;
    EXPECT_TRUE(loadSettings(loaded));
    EXPECT_EQ(loaded.pictureCount, 7);
    EXPECT_EQ(kindMask(loaded), 0x90u);
    EXPECT_EQ(loaded.trail, 1u);
    EXPECT_EQ(loaded.showLogo, 0u);

    Settings changed = loaded;
    changed.pictureCount = 12;
    SetLastError(0);
    EXPECT_FALSE(saveSettings(changed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    DWORD type;
    EXPECT_EQ(readBack(L"ObjNum", &type), 7u);

    denial.restore();
    EXPECT_TRUE(saveSettings(changed));
    EXPECT_EQ(readBack(L"ObjNum", &type), 12u);
}

// A key that cannot be made (its parent is volatile, and takes no lasting key): the
// defaults load, and the save says it failed and makes nothing.
TEST_F(SettingsStore, KeyThatCannotBeMade)
{
    deleteVendorKeys();
    HKEY parent;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quorvane\\ScreenSaver", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_READ, nullptr, &parent, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(parent);
    Settings loaded;
    EXPECT_TRUE(loadSettings(loaded)) << "no key is the defaults, not a failure";
    EXPECT_EQ(loaded.pictureCount, 1);
    SetLastError(0);
    EXPECT_FALSE(saveSettings(loaded));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_FALSE(userKeyExists(settingsKeyPath));
    deleteVendorKeys();
}

// A key that exists but may not be read: the defaults load, and the load says it
// failed, with the registry's reason; the stored values are left alone.
TEST_F(SettingsStore, KeyThatMayNotBeRead)
{
    DeniedKey denial = storedKeyDenying(KEY_QUERY_VALUE);
    ASSERT_TRUE(denial.applied);
    Settings loaded;
    loaded.pictureCount = 13;
    SetLastError(0);
    EXPECT_FALSE(loadSettings(loaded));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(loaded.pictureCount, 1);
    EXPECT_EQ(kindMask(loaded), 0x001u);
    EXPECT_EQ(loaded.showLogo, 1u);
    denial.restore();
    DWORD type;
    EXPECT_EQ(readBack(L"ObjNum", &type), 7u);
    EXPECT_TRUE(loadSettings(loaded));
    EXPECT_EQ(loaded.pictureCount, 7);
}
