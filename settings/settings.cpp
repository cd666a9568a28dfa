// The user's choices: record, defaults, validation and the stored kind mask.
#include "settings/settings.h"

uint32_t& kindFlag(Settings& s, int i) { return i < pictureKindCount ? s.kindEnabled[i] : s.allKinds; }
uint32_t kindFlag(const Settings& s, int i) { return i < pictureKindCount ? s.kindEnabled[i] : s.allKinds; }

void setDefaultSettings(Settings& s)
{
    s.pictureCount = pictureCountDefault;
    applyKindMask(s, kindMaskDefault);
    s.trail = trailDefault;
    s.showLogo = showLogoDefault;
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
        s.pictureCount = pictureCountDefault;
    if (s.trail != 0 && s.trail != 1)
        s.trail = trailDefault;
    if (s.showLogo != 0 && s.showLogo != 1)
        s.showLogo = showLogoDefault;
    if (countEnabledKinds(s) == 0)
        applyKindMask(s, kindMaskDefault);
}
