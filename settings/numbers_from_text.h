// Settings read from text and written back: the dialog's count field, and the whole
// numbers of command lines that the tools and the X11 front end share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/setting_table.h"

// The field holds at most this many characters.
constexpr int countTextLimit = 2;

// Converts the field's text as the dialog reads it, only its first countTextLimit
// characters, with "%d". True, number set, when the text yields a number; false,
// number as it was, otherwise.
bool countFromText(const wchar_t* text, int32_t& number);
// The OK rule's half about the count: the text yields a number from 1 to 20.
bool countTextIsValid(const wchar_t* text);
// The count as the field shows it; size is in characters and at least 12.
void countToText(int32_t number, wchar_t* text, size_t size);

// Whole digits only: no sign, no spaces, no trailing text, no overflow past limit.
// With allowHex, a leading "0x" or "0X" reads the rest as hexadecimal. Returns false
// and leaves value as it was when the text is not such a number.
bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value, bool allowHex);
// A number of pictures, and a stored kind mask, ranged as the stored values are. Each
// answers true and sets the value when the text is good, else false with expected
// saying what was expected.
bool parseCountText(const std::string& text, int32_t& count, std::string& expected);
bool parseKindMaskText(const std::string& text, uint32_t& mask, std::string& expected);
// A setting's value as a command line writes it: a number or a mask as above, a flag
// as 0 or 1. True with value set, else false with expected saying what was expected.
bool parseSettingText(const SettingRow& row, const std::string& text, uint32_t& value, std::string& expected);
