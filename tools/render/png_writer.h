// An 8-bit indexed PNG of a picture and its palette, written with libpng.
#pragma once
#include <cstdint>
#include <string>

#include "tools/render/picture.h"

// Writes path; false with message saying why when it could not.
bool writePng(const std::string& path, const Picture& picture, const uint8_t palette[256][3], std::string& message);
