// Whole numbers from command-line text, shared by the tools and the X11 front end.
#pragma once
#include <cstdint>
#include <string>

// Whole digits only: no sign, no spaces, no trailing text, no overflow past limit.
// With allowHex, a leading "0x" or "0X" reads the rest as hexadecimal. Returns false
// and leaves value as it was when the text is not such a number.
bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value, bool allowHex);
// A number of pictures, and a stored kind mask, ranged as the stored values are. Each
// answers "" and sets the value when the text is good, else says what was expected.
std::string parseCountText(const std::string& text, int32_t& count);
std::string parseKindMaskText(const std::string& text, uint32_t& mask);
