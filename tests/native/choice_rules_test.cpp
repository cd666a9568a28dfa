// The rules a settings panel follows: the "All" box beside the kinds, and OK.
#include <gtest/gtest.h>

#include <vector>

#include "settings/choice_rules.h"
#include "settings/settings.h"

namespace {

// A step of the user: a kind switched on or off, or "All" (kind -1).
struct Step {
    int kind;
    bool on;
};

// Replays the steps in order on default settings given the mask's kinds, so each step sees the
// state the one before it left. In a mask, bit k is kind k and bit 12 is the All box.
Settings afterSteps(uint32_t mask, const std::vector<Step>& steps)
{
    Settings s{};
    setDefaultSettings(s);
    applyKindMask(s, mask);
    for (const Step& step : steps) {
        if (step.kind < 0)
            chooseAllKinds(s, step.on);
        else
            chooseKind(s, step.kind, step.on);
    }
    return s;
}

}  // namespace

TEST(ChoiceRules, TheAllBoxFollowsTheKindsAndTheKindsFollowIt)
{
    // Kind 0 is left out because the case using these steps starts from mask 0x001. They fill bits
    // 1 to 11, and the full set brings in bit 12, giving 0x1FFF.
    std::vector<Step> elevenMore;
    for (int kind = 1; kind < pictureKindCount; ++kind)
        elevenMore.push_back({kind, true});
    const struct {
        const char* what;
        uint32_t mask;
        std::vector<Step> steps;
        // Ghost is bit 10: switching it off from 0x1FFF takes away 0x0400 and, with the All box,
        // 0x1000, leaving 0x0BFF.
        uint32_t want;
    } cases[] = {
        {"one kind more", 0x001, {{Dragon, true}}, 0x101},
        {"the twelfth kind sets All", 0x001, elevenMore, 0x1FFF},
        {"a kind off clears All", 0x1FFF, {{Ghost, false}}, 0x0BFF},
        {"a kind on again leaves All clear", 0x1FFF, {{Ghost, false}, {Ghost, true}}, 0x1FFF},
        {"a stored All beside unticked kinds stays as a kind comes on", 0x1003, {{Seven, true}}, 0x1007},
        {"All on sets every kind", 0x004, {{-1, true}}, 0x1FFF},
        {"All off clears every kind", 0x1FFF, {{-1, false}}, 0x0000},
        {"a kind already off clears All", 0x1002, {{Crest, false}}, 0x0002},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindMask(afterSteps(c.mask, c.steps)), c.want) << c.what;
}

TEST(ChoiceRules, OkWantsACountOfOneToTwentyAndAKind)
{
    const Settings oneKind = afterSteps(0x001, {});
    const Settings noKind = afterSteps(0x001, {{Crest, false}});
    // Bit 12 with no kind bit: the All box by itself does not count as a kind, so even a count of
    // 5 is refused.
    const Settings allBoxAlone = afterSteps(0x1000, {});
    const struct {
        const wchar_t* count;
        const Settings* s;
        bool ok;
    } cases[] = {
        {L"1", &oneKind, true},   {L"20", &oneKind, true},   {L"7", &oneKind, true},
        {L"", &oneKind, false},   {L"0", &oneKind, false},   {L"21", &oneKind, false},
        {L"99", &oneKind, false}, {L"5", &noKind, false},    {L"5", &allBoxAlone, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choicesCanBeSaved(c.count, *c.s), c.ok) << "count '" << c.count << "', mask " << kindMask(*c.s);
}
