// PNG files as 8-bit RGB pictures, through libpng: any colour type is read (palette and
// grey expanded, 16-bit cut to 8, alpha dropped, no gamma applied, so a screenshot's
// pixels arrive as the X server held them).
#pragma once

#include <string>

#include "tests/multimonitor/screen_compare.h"

bool readRgbPng(const std::string& path, RgbImage& image, std::string& error);
bool writeRgbPng(const std::string& path, const RgbImage& image, std::string& error);
