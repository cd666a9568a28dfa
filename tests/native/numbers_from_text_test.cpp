// Numbers from text: the dialog's count field read and written as "%d" does, within the
// field's two characters, and the command lines' whole numbers.
#include <gtest/gtest.h>

#include <string>

#include "settings/numbers_from_text.h"

TEST(CountText, ReadsAtMostTheFieldsTwoCharactersAsPercentD)
{
    const struct {
        const wchar_t* text;
        bool yields;
        int32_t number;  // what number holds afterwards; it starts at 42
        bool valid;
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
        int32_t number = 42;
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
        EXPECT_TRUE(countFromText(text, back));
        EXPECT_EQ(back, n);
        EXPECT_TRUE(countTextIsValid(text));
    }
}

TEST(NumberText, DigitsWithinTheLimit)
{
    const struct {
        const char* text;
        uint64_t limit;
        bool hex;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0", 20, false, true, 0},
        {"20", 20, false, true, 20},
        {"21", 20, false, false, 0},
        {"9", 1, false, false, 0},  // a single digit above a small limit
        {"0x1fff", 0x1FFF, true, true, 0x1FFF},
        {"0X1FFF", 0x1FFF, true, true, 0x1FFF},
        {"0x2000", 0x1FFF, true, false, 0},
        {"0x10", 100, false, false, 0},
        {"0x", 100, true, false, 0},
        {"", 100, false, false, 0},
        {"+1", 100, false, false, 0},
        {" 1", 100, false, false, 0},
        {"1 ", 100, false, false, 0},
        {"18446744073709551615", UINT64_MAX, false, true, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, false, false, 0},
    };
    for (const auto& c : cases) {
        uint64_t value = 12345;
        EXPECT_EQ(parseUnsigned(c.text, c.limit, value, c.hex), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 12345u) << c.text;
    }
}

// The command lines' count and kind mask: ranged as the stored values, and a refusal
// says what was expected while the value stays as it was.
TEST(NumberText, CountAndKindMaskAreRangedAsStored)
{
    const struct {
        const char* text;
        bool mask;  // read as a kind mask, else as a count
        bool ok;
        uint32_t value;
        const char* expected;  // a word of the refusal
    } cases[] = {
        {"1", false, true, 1, ""},
        {"20", false, true, 20, ""},
        {"0", false, false, 0, "1 to 20"},
        {"21", false, false, 0, "1 to 20"},
        {"0x5", false, false, 0, "1 to 20"},  // a count is decimal only
        {"0x1", true, true, 0x1, ""},
        {"8191", true, true, 0x1FFF, ""},
        {"0x1000", true, false, 0, "at least one kind"},  // the "all" box alone
        {"0", true, false, 0, "at least one kind"},
        {"0x2000", true, false, 0, "0x1fff"},
        {"-1", true, false, 0, "0x1fff"},
    };
    for (const auto& c : cases) {
        std::string expected;
        bool ok;
        uint32_t value;
        if (c.mask) {
            uint32_t mask = 77;
            ok = parseKindMaskText(c.text, mask, expected);
            value = mask;
        } else {
            int32_t count = 77;
            ok = parseCountText(c.text, count, expected);
            value = uint32_t(count);
        }
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 77u) << c.text;
        if (c.ok)
            EXPECT_EQ(expected, "") << c.text;
        else
            EXPECT_NE(expected.find(c.expected), std::string::npos) << c.text << ": " << expected;
    }
}
