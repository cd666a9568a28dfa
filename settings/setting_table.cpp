// Every setting and every kind under each name a front end gives it.
#include "settings/setting_table.h"

#include <array>

namespace {

constexpr DialogWords countGroup = {"&Number shown", "出現する数(&D)"};
constexpr DialogWords kindsGroup = {"&Kinds", "キャラクター(&C)"};
constexpr DialogWords optionsGroup = {"&Options", "オプション(&O)"};

// What tells one kind from another; the rest of a kind's row is the same for all twelve.
struct KindWords {
    const char* codeName;
    const char* option;
    const char* character;
    DialogWords label;
};

constexpr KindWords kindWords[pictureKindCount] = {
    {"Crest", "crest", nullptr, {"Crest", "紋章"}},
    {"Boy", "boy", "Seron", {"Seron", "セロン"}},
    {"Seven", "seven", nullptr, {"7", "７"}},
    {"Bar", "bar", nullptr, {"BAR", "BAR"}},
    {"Bell", "bell", nullptr, {"Bell", "ベル"}},
    {"Cherry", "cherry", nullptr, {"Cherry", "チェリー"}},
    {"Watermelon", "watermelon", nullptr, {"Melon", "スイカ"}},
    {"Replay", "replay", nullptr, {"Replay", "リプレイ"}},
    {"Dragon", "dragon", "Volzark", {"Volzark", "ボルザーク"}},
    {"Beast", "beast", "Mirte", {"Mirte", "ミルテ"}},
    {"Ghost", "ghost", "Tampe", {"Tampe", "タンペ"}},
    {"Chance", "chance", nullptr, {"CHANCE", "CHANCE"}},
};

constexpr SettingRow kindSettingRow(int kind)
{
    const KindWords& k = kindWords[kind];
    return {
        .codeName = k.codeName,
        .option = k.option,
        .character = k.character,
        .negatable = true,
        .pageId = k.option,
        .registryValue = "ObjType",
        .maskBit = int8_t(kind),
        .addressKey = "kinds",
        .label = k.label,
        .group = kindsGroup,
        .form = SettingForm::flag,
        .lowest = 0,
        .highest = 1,
        .defaultValue = (kindMaskDefault >> kind) & 1u,
    };
}

constexpr std::array<SettingRow, settingRowCount> makeSettingTable()
{
    std::array<SettingRow, settingRowCount> rows = {};
    rows[countSetting] = {
        .codeName = "pictureCount",
        .option = "count",
        .pageId = "count",
        .registryValue = "ObjNum",
        .maskBit = -1,
        .addressKey = "count",
        .label = {"Pictures (1 to 20)", "キャラクターの数(1 から 20)"},
        .group = countGroup,
        .form = SettingForm::number,
        .lowest = uint32_t(pictureCountLowest),
        .highest = uint32_t(pictureCountHighest),
        .defaultValue = uint32_t(pictureCountDefault),
        .valueName = "N",
        .help = "number of pictures, {range} (default 1).",
    };
    rows[kindsSetting] = {
        .codeName = "kindEnabled",
        .option = "kinds",
        .registryValue = "ObjType",
        .maskBit = -1,
        .addressKey = "kinds",
        .label = kindsGroup,
        .form = SettingForm::kindMask,
        .lowest = 0x001,
        .highest = allFlagsMask,
        .defaultValue = kindMaskDefault,
        .valueName = "MASK",
        .help = "enabled kinds as a mask, decimal or 0x-prefixed hex: bit i is kind i ({kinds}). At most 0x1fff and "
                "at least one of bits 0 to 11 (default 0x001, the crest alone). Bit 12 (0x1000) is the Windows "
                "settings dialog's \"All\" box, kept in the mask the Windows saver stores; it changes nothing here, "
                "so that mask can be copied as it is.",
    };
    for (int kind = 0; kind < pictureKindCount; ++kind)
        rows[firstKindSetting + kind] = kindSettingRow(kind);
    rows[allKindsSetting] = {
        .codeName = "allKinds",
        .option = "all-kinds",
        .pageId = "all-kinds",
        .registryValue = "ObjType",
        .maskBit = int8_t(pictureKindCount),
        .addressKey = "kinds",
        .label = {"All", "全て"},
        .group = kindsGroup,
        .form = SettingForm::flag,
        .lowest = 0,
        .highest = 1,
        .defaultValue = (kindMaskDefault & allBoxBit) != 0,
        .help = "enable all twelve kinds but those a --no-KIND disables, wherever it stands.",
    };
    rows[trailSetting] = {
        .codeName = "trail",
        .option = "trail",
        .negatable = true,
        .pageId = "trail",
        .registryValue = "Mirage",
        .maskBit = -1,
        .addressKey = "trail",
        .label = {"Trail", "残像"},
        .group = optionsGroup,
        .form = SettingForm::flag,
        .lowest = 0,
        .highest = 1,
        .defaultValue = trailDefault,
        .field = &Settings::trail,
        .help = "three darkening afterimages behind each picture (default off).",
    };
    rows[logoSetting] = {
        .codeName = "showLogo",
        .option = "logo",
        .negatable = true,
        .pageId = "logo",
        .registryValue = "DispZintraLogo",
        .maskBit = -1,
        .addressKey = "logo",
        .label = {"Logo", "Zintraロゴ"},
        .group = optionsGroup,
        .form = SettingForm::flag,
        .lowest = 0,
        .highest = 1,
        .defaultValue = showLogoDefault,
        .field = &Settings::showLogo,
        .help = "the logo in the middle (default on).",
    };
    return rows;
}

}  // namespace

const std::array<SettingRow, settingRowCount> settingTable = makeSettingTable();

uint32_t settingValue(const Settings& s, const SettingRow& row)
{
    if (row.form == SettingForm::number)
        return uint32_t(s.pictureCount);
    if (row.form == SettingForm::kindMask)
        return kindMask(s);
    return row.maskBit >= 0 ? kindFlag(s, row.maskBit) : s.*row.field;
}

void setSettingValue(Settings& s, const SettingRow& row, uint32_t value)
{
    if (row.form == SettingForm::number)
        s.pictureCount = int32_t(value);
    else if (row.form == SettingForm::kindMask)
        applyKindMask(s, value);
    else if (row.maskBit >= 0)
        kindFlag(s, row.maskBit) = value;
    else
        s.*row.field = value;
}
