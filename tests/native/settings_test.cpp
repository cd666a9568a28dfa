// The settings record: defaults, validation and the stored kind mask.
#include <gtest/gtest.h>

#include <cstring>

#include "assets/picture_kind.h"
#include "settings/settings.h"

namespace {

Settings defaults()
{
    Settings s{};
    setDefaultSettings(s);
    return s;
}

}  // namespace

TEST(SettingsDefaults, OneCrestNoTrailLogoOn)
{
    Settings s;
    std::memset(&s, 0x5A, sizeof s);
    setDefaultSettings(s);
    EXPECT_EQ(s.pictureCount, 1);
    EXPECT_EQ(kindMask(s), 0x0001u);
    EXPECT_EQ(s.allKinds, 0u);
    EXPECT_EQ(s.trail, 0u);
    EXPECT_EQ(s.showLogo, 1u);
}

TEST(SettingsValidation, EachFieldFallsBackToItsOwnDefault)
{
    const struct {
        int32_t pictureCount;
        uint32_t trail;
        uint32_t showLogo;
        int32_t wantPictureCount;
        uint32_t wantTrail;
        uint32_t wantDispLogo;
    } cases[] = {
        {0, 0, 0, 1, 0, 0},   {21, 1, 1, 1, 1, 1},  {-1, 2, 2, 1, 0, 1},       {20, 1, 0, 20, 1, 0},
        {1, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0, 1},      {7, 0, 1, 7, 0, 1},      {INT32_MIN, 3, 5, 1, 0, 1},
    };
    for (const auto& c : cases) {
        Settings s = defaults();
        s.pictureCount = c.pictureCount;
        s.trail = c.trail;
        s.showLogo = c.showLogo;
        validateSettings(s);
        EXPECT_EQ(s.pictureCount, c.wantPictureCount) << c.pictureCount;
        EXPECT_EQ(s.trail, c.wantTrail) << c.trail;
        EXPECT_EQ(s.showLogo, c.wantDispLogo) << c.showLogo;
    }
}

TEST(SettingsKindMask, BitIOfTheMaskIsFlagI)
{
    const struct {
        uint32_t stored;
        uint32_t flags;         // the mask of the thirteen flags after loading
        int32_t enabledKinds;   // of the twelve, after validation
    } cases[] = {
        {0x0801, 0x0801, 2},                     // crest and chance
        {0x1FFF, 0x1FFF, pictureKindCount},      // all twelve and the all box
        {0xFFFFFFFF, 0x1FFF, pictureKindCount},  // bits above 12 are ignored
        {0x0090, 0x0090, 2},                     // bell and replay
        {0x1005, 0x1005, 2},                     // the all box beside cleared kinds stays as stored
        {0x0000, 0x0001, 1},                     // no kind: the default selection
        {0x1000, 0x0001, 1},                     // only the all box: the default selection
        {0xFFFFE000, 0x0001, 1},                 // only bits above 12: the default selection
    };
    for (const auto& c : cases) {
        Settings s = defaults();
        applyKindMask(s, c.stored);
        validateSettings(s);
        EXPECT_EQ(kindMask(s), c.flags) << std::hex << c.stored;
        EXPECT_EQ(countEnabledKinds(s), c.enabledKinds) << std::hex << c.stored;
        for (int i = 0; i < kindFlagCount; ++i)
            EXPECT_LE(kindFlag(s, i), 1u);
    }
}

TEST(SettingsKindMask, SavingWritesOnlyTheThirteenBits)
{
    Settings s = defaults();
    EXPECT_EQ(kindMask(s), 1u);
    s.kindEnabled[0] = 0;
    s.kindEnabled[4] = 1;
    s.kindEnabled[7] = 1;
    EXPECT_EQ(kindMask(s), 0x90u);
    for (int i = 0; i < kindFlagCount; ++i)
        kindFlag(s, i) = 1;
    EXPECT_EQ(kindMask(s), 0x1FFFu);
}

// Flag i of the kind flags is kind i, and the last flag is the "all" box: setting one flag
// alone enables that kind alone (or, for the last, no kind and the box), and it stores
// as bit i; the read-only accessor reads the same field.
TEST(SettingsKindMask, EachFlagIsItsKindThenTheAllBox)
{
    for (int i = 0; i < kindFlagCount; ++i) {
        SCOPED_TRACE(i);
        Settings s{};
        kindFlag(s, i) = 1;
        const Settings& readOnly = s;
        for (int k = 0; k < kindFlagCount; ++k)
            EXPECT_EQ(kindFlag(readOnly, k), k == i ? 1u : 0u) << k;
        EXPECT_EQ(kindMask(s), 1u << i);
        EXPECT_EQ(countEnabledKinds(s), i < pictureKindCount ? 1 : 0);
        EXPECT_EQ(s.allKinds, i == kindFlagCount - 1 ? 1u : 0u);
        if (i < pictureKindCount) {
            EXPECT_EQ(s.kindEnabled[i], 1u);
        }
        Settings fromMask{};
        applyKindMask(fromMask, 1u << i);
        EXPECT_EQ(std::memcmp(&fromMask, &s, sizeof s), 0);
    }
}
