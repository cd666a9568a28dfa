// The user's choices: record, defaults, validation and the stored kind mask.
#include "settings/settings.h"

uint32_t& kindFlag(Settings& s, int i) { return i < pictureKindCount ? s.kindEnabled[i] : s.allKinds; }
uint32_t kindFlag(const Settings& s, int i) { return i < pictureKindCount ? s.kindEnabled[i] : s.allKinds; }

static void setDefaultKinds(Settings& s)
{
    for (int i = 0; i < kindFlagCount; ++i)
        kindFlag(s, i) = 0;
    s.kindEnabled[0] = 1;
}

void setDefaultSettings(Settings& s)
{
    s.pictureCount = 1;
    setDefaultKinds(s);
    s.trail = 0;
    s.showLogo = 1;
}

void applyKindMask(Settings& s, uint32_t mask)
{
    for (int i = 0; i < kindFlagCount; ++i)
        kindFlag(s, i) = (mask >> i) & 1u;
}

uint32_t kindMask(const Settings& s)
{
    uint32_t mask = 0;
    for (int i = 0; i < kindFlagCount; ++i)
        if (kindFlag(s, i) != 0)
            mask |= 1u << i;
    return mask;
}

int32_t countEnabledKinds(const Settings& s)
{
    int32_t count = 0;
    for (uint32_t flag : s.kindEnabled)
        count += flag != 0;
    return count;
}

void validateSettings(Settings& s)
{
    if (s.pictureCount < pictureCountLowest || s.pictureCount > pictureCountHighest)
        s.pictureCount = 1;
    if (s.trail != 0 && s.trail != 1)
        s.trail = 0;
    if (s.showLogo != 0 && s.showLogo != 1)
        s.showLogo = 1;
    if (countEnabledKinds(s) == 0)
        setDefaultKinds(s);
}
