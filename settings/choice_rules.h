// The rules every settings panel follows while the user chooses: the "All" box and
// the kinds move together, and OK waits for a usable count and a kind.
#pragma once

#include "settings/settings.h"

// Sets one kind. Switching a kind off clears "All"; switching on the twelfth sets it.
void chooseKind(Settings& s, int kind, bool on);
// Sets "All", and every kind with it.
void chooseAllKinds(Settings& s, bool on);
// The OK rule: the count field's text reads as 1 to 20 (as the dialog reads it) and
// at least one kind is enabled.
bool choicesCanBeSaved(const wchar_t* countText, const Settings& s);
