// The stored 256-colour palette: red, green, blue, flags per entry (PALETTEENTRY order).
#pragma once
#include <cstdint>

extern const uint8_t paletteTable[1024];
