// The rules every settings panel follows while the user chooses.
#include "settings/choice_rules.h"

#include "settings/numbers_from_text.h"

void chooseKind(Settings& s, int kind, bool on)
{
    s.kindEnabled[kind] = on ? 1u : 0u;
    if (!on)
        s.allKinds = 0;
    else if (countEnabledKinds(s) == pictureKindCount)
        s.allKinds = 1;
}

void chooseAllKinds(Settings& s, bool on)
{
    s.allKinds = on ? 1u : 0u;
    for (uint32_t& kind : s.kindEnabled)
        kind = s.allKinds;
}

bool choicesCanBeSaved(const wchar_t* countText, const Settings& s)
{
    return countTextIsValid(countText) && countEnabledKinds(s) > 0;
}
