// The dialog's count field read and written as "%d" does, within the field's two characters.
#include <gtest/gtest.h>

#include <string>

#include "settings/numbers_from_text.h"

// Checks countFromText, countTextIsValid and countToText together: a table pins what typed text
// reads as, then the counts 1 to 20 are written and read back. Reading and validity are separate
// answers, since "21" yields a number yet is not valid.
TEST(CountText, ReadsAtMostTheFieldsTwoCharactersAsPercentD)
{
    const struct {
        const wchar_t* text;
        int yields;
        int32_t number;  // what number holds afterwards; it starts at 42
        int valid;
    } cases[] = {
        {L"", 0, 42, 0},
        {L"  ", 0, 42, 0},
        {L"ab", 0, 42, 0},
        {L"a5", 0, 42, 0},
        {L"-", 0, 42, 0},
        {L"5", 1, 5, 1},
        {L"20", 1, 20, 1},
        {L"21", 1, 21, 0},
        {L"0", 1, 0, 0},
        {L"00", 1, 0, 0},
        {L"007", 1, 0, 0},    // the field holds "00"
        {L"-5", 1, -5, 0},
        {L"+3", 1, 3, 1},
        {L" 5", 1, 5, 1},
        {L"5 ", 1, 5, 1},
        {L"5a", 1, 5, 1},
        {L"123456789012345678901234567890", 1, 12, 1},
        {L"99", 1, 99, 0},
    };
    for (const auto& c : cases) {
        // A start value that no row reads shows that a failed read leaves the number untouched
        // instead of zeroing it.
        int32_t number = 42;
        // The wide text cannot go to the narrow message stream, so the row's index names the case.
        EXPECT_EQ(countFromText(c.text, number), c.yields) << "case " << (&c - cases);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(countTextIsValid(c.text), c.valid);
    }
}

TEST(CountText, EveryValidCountReadsBackAsWritten)
{
    for (int32_t n = 1; n <= 20; ++n) {
        wchar_t text[16];
        countToText(n, text, 16);
        int32_t back = 0;
        EXPECT_EQ(countFromText(text, back), 1);
        EXPECT_EQ(back, n);
        EXPECT_EQ(countTextIsValid(text), 1);
    }
}
