// The user's choices: record, defaults, validation and the stored kind mask.
#pragma once
#include <cstdint>

#include "assets/picture_kind.h"

constexpr int kindFlagCount = pictureKindCount + 1;  // the kinds, then the dialog's "all" box
// The stored mask's bits: the twelve kinds, the "all" box, and every flag.
constexpr uint32_t kindBitsMask = (1u << (kindFlagCount - 1)) - 1;
constexpr uint32_t allBoxBit = 1u << (kindFlagCount - 1);
constexpr uint32_t allFlagsMask = (1u << kindFlagCount) - 1;
// How many pictures may fly at once.
constexpr int32_t pictureCountLowest = 1;
constexpr int32_t pictureCountHighest = 20;
// What a setting is without a stored value, and what an out-of-range one falls back to.
constexpr int32_t pictureCountDefault = 1;
constexpr uint32_t kindMaskDefault = 0x001;  // the crest alone
constexpr uint32_t trailDefault = 0;
constexpr uint32_t showLogoDefault = 1;

struct Settings {
    int32_t pictureCount;
    uint32_t kindEnabled[pictureKindCount];
    uint32_t allKinds;
    uint32_t trail;
    uint32_t showLogo;
};

// Flag i of the thirteen: kindEnabled[0..11], then allKinds.
uint32_t& kindFlag(Settings& s, int i);
uint32_t kindFlag(const Settings& s, int i);

void setDefaultSettings(Settings& s);
// Flag i takes bit i of the stored mask; higher bits are ignored.
void applyKindMask(Settings& s, uint32_t mask);
uint32_t kindMask(const Settings& s);
// Each out-of-range field falls back to its own default; a selection without any
// kind falls back to the default selection, since a saver needs at least one kind.
void validateSettings(Settings& s);
// How many of the twelve kinds are enabled (allKinds not counted).
int32_t countEnabledKinds(const Settings& s);
