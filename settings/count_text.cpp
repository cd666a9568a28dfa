// The settings dialog's count field as text: decimal "%d" both ways.
#include "settings/count_text.h"

#include <cwchar>

#include "settings/settings.h"

int countFromText(const wchar_t* text, int32_t& number)
{
    // Never more than the field can hold, so no run of digits can overflow "%d".
    wchar_t field[countTextLimit + 1] = {};
    for (int i = 0; i < countTextLimit && text[i] != L'\0'; ++i)
        field[i] = text[i];
    int converted = 0;
    if (swscanf(field, L"%d", &converted) != 1)
        return 0;
    number = converted;
    return 1;
}

int countTextIsValid(const wchar_t* text)
{
    int32_t number = 0;
    return countFromText(text, number) && number >= objNumLowest && number <= objNumHighest;
}

void countToText(int32_t number, wchar_t* text, size_t size) { (void)swprintf(text, size, L"%d", int(number)); }
