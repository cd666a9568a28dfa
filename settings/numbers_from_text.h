// Settings read from text and written back: the dialog's count field, and the whole
// numbers of command lines that the tools and the X11 front end share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The field holds at most this many characters.
constexpr int countTextLimit = 2;

// Converts the field's text as the dialog reads it, only its first countTextLimit
// characters, with "%d". Returns 1 and sets number when the text yields a number;
// returns 0 and leaves number as it was otherwise.
int countFromText(const wchar_t* text, int32_t& number);
// The OK rule's half about the count: the text yields a number from 1 to 20.
int countTextIsValid(const wchar_t* text);
// The count as the field shows it; size is in characters and at least 12.
void countToText(int32_t number, wchar_t* text, size_t size);

// Whole digits only: no sign, no spaces, no trailing text, no overflow past limit.
// With allowHex, a leading "0x" or "0X" reads the rest as hexadecimal. Returns false
// and leaves value as it was when the text is not such a number.
bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value, bool allowHex);
// A number of pictures, and a stored kind mask, ranged as the stored values are. Each
// answers "" and sets the value when the text is good, else says what was expected.
std::string parseCountText(const std::string& text, int32_t& count);
std::string parseKindMaskText(const std::string& text, uint32_t& mask);
