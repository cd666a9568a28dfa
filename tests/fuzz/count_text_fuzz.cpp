// The dialog's count field conversion on arbitrary text: it reads only what the field
// holds, and what it yields is what "%d" makes of those characters.
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "settings/numbers_from_text.h"
#include "settings/settings.h"
#include "tests/fuzz/fuzz_check.h"

// Input: 16-bit characters, as the dialog's wide text holds them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<wchar_t> text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(wchar_t(data[i] | data[i + 1] << 8));
    text.push_back(L'\0');

    int32_t number = 12345;
    const bool yields = countFromText(text.data(), number);
    if (!yields) {
        FUZZ_CHECK(number == 12345);
    } else {
        // Two characters give at most two digits, with or without a sign.
        FUZZ_CHECK(number >= -9 && number <= 99);
    }
    // Whatever follows the field's two characters never matters.
    std::vector<wchar_t> field(text.begin(), text.begin() + std::min<size_t>(text.size() - 1, countTextLimit));
    field.push_back(L'\0');
    int32_t again = 12345;
    FUZZ_CHECK(countFromText(field.data(), again) == yields && again == number);
    const bool valid = countTextIsValid(text.data());
    FUZZ_CHECK(valid == (yields && number >= pictureCountLowest && number <= pictureCountHighest));
    if (valid) {
        wchar_t shown[16];
        countToText(number, shown, 16);
        int32_t back = 0;
        FUZZ_CHECK(countFromText(shown, back) && back == number);
    }
    return 0;
}
