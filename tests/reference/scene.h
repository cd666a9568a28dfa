// The scenes that the benchmarks and the tick budget test set the saver up with: every
// kind of picture over the logo, with or without the trail.
#pragma once
#include <cstdint>

#include "engine/saver.h"
#include "settings/settings.h"

inline Settings sceneSettings(int32_t pictures, uint32_t trail)
{
    Settings settings;
    setDefaultSettings(settings);
    settings.pictureCount = pictures;
    settings.trail = trail;
    settings.showLogo = 1;
    applyKindMask(settings, allFlagsMask);
    return settings;
}

inline int makeScene(Saver& saver, const PictureSheet& sheet, int32_t width, int32_t height, int32_t pictures,
                     uint32_t trail, uint32_t seed = 1234)
{
    return makeSaver(saver, sheet, sceneSettings(pictures, trail), seed, width, height);
}
