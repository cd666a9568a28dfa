// Loads and saves the settings record in the current user's registry.
#pragma once
#include <cstdint>

void loadSettings();
void saveSettings();
