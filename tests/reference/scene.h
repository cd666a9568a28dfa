// The scenes that the benchmarks and the tick budget test set the saver up with: every
// kind of picture over the logo, with or without the trail.
#pragma once
#include <cstdint>

#include "engine/saver_setup.h"
#include "settings/settings.h"

inline int setUpScene(int32_t width, int32_t height, int32_t pictures, uint32_t trail, uint32_t seed = 1234)
{
    setDefaultSettings(settings);
    settings.objNum = pictures;
    settings.mirage = trail;
    settings.dispLogo = 1;
    applyKindMask(settings, (1u << kindFlagCount) - 1);
    return setUpSaver(seed, width, height);
}
