// The settings dialog's count field as text: decimal "%d" both ways.
#pragma once
#include <cstddef>
#include <cstdint>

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
