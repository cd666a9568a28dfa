// The settings table is the one source of the settings' names: every front end's
// options, labels and ranges are its own, or this fails.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "posix/hack_options.h"
#include "settings/setting_table.h"
#include "tools/render/render_options.h"
#include "tests/native/source_file.h"

namespace {

// Only the bits below pictureKindCount are kinds: the all box has maskBit equal to
// pictureKindCount and so is not one here, nor is a row whose maskBit is negative.
bool isKind(const SettingRow& row) { return row.maskBit >= 0 && row.maskBit < pictureKindCount; }

// The white space before the name keeps a search for "label" from matching inside "_label". An
// absent attribute and an empty one both give an empty string, so a comparison with "" accepts
// either.
std::string attribute(const std::string& element, const std::string& name)
{
    const std::regex pattern("\\s" + name + "=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(element, match, pattern) ? match[1].str() : std::string();
}

// The words of a text with runs of white space as one space.
std::string squeezed(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        // A space is dropped at the very start or after another space, but one at the end is kept:
        // " a \n b " becomes "a b ".
        if (space && (out.empty() || out.back() == ' '))
            continue;
        out += space ? ' ' : c;
    }
    return out;
}

// A man page's text without its font changes and with its dashes plain.
std::string manText(const std::string& source)
{
    // This pattern is a backslash, an f and one font letter, so "\fB\-\-trail\fR" loses its fonts
    // here and becomes "--trail" after the next step. White space is squeezed last, which lets a
    // phrase match even where the source breaks its line.
    std::string text = std::regex_replace(source, std::regex("\\\\f[BIRP]"), "");
    text = std::regex_replace(text, std::regex("\\\\-"), "-");
    return squeezed(text);
}

}  // namespace

TEST(SettingTable, RowsNameEachSettingOnceAndHoldItsDefaults)
{
    Settings defaults{};
    setDefaultSettings(defaults);
    // Options and lower-case character names go into one set, so a character whose name equals
    // another row's option fails just as two equal options do.
    std::set<std::string> options, pageIds, codeNames;
    for (const SettingRow& row : settingTable) {
        EXPECT_TRUE(options.insert(row.option).second) << row.option;
        if (row.character) {
            std::string name = row.character;
            // The cast matters because tolower is undefined for a negative char.
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(options.insert(name).second) << "the character " << name << " is another's option";
        }
        EXPECT_TRUE(codeNames.insert(row.codeName).second) << row.codeName;
        if (row.pageId) {
            EXPECT_TRUE(pageIds.insert(row.pageId).second) << row.pageId;
        }
        EXPECT_EQ(settingValue(defaults, row), row.defaultValue) << row.codeName;
        EXPECT_GE(row.defaultValue, row.lowest) << row.codeName;
        EXPECT_LE(row.defaultValue, row.highest) << row.codeName;
        EXPECT_TRUE(row.label.english && row.label.japanese) << row.codeName;
        // Each row sets its own part of the record and nothing else.
        Settings s = defaults;
        // A flag is flipped, so a default of 1 is tried with 0 and a default of 0 with 1; other
        // forms take the value just above their lowest.
        const uint32_t other = row.form == SettingForm::flag ? 1 - row.defaultValue : row.lowest + 1;
        setSettingValue(s, row, other);
        EXPECT_EQ(settingValue(s, row), other) << row.codeName;
        // The mask and the single kinds are two views of the same flags, so setting one rightly
        // changes the other. Pairs with a kindMask row on either side are therefore left out.
        for (const SettingRow& rest : settingTable)
            if (&rest != &row && rest.form != SettingForm::kindMask && row.form != SettingForm::kindMask) {
                EXPECT_EQ(settingValue(s, rest), settingValue(defaults, rest)) << row.codeName << " set " << rest.codeName;
            }
    }
    // The kinds stand in PictureKind order, each with its bit of the stored mask.
    for (int kind = 0; kind < pictureKindCount; ++kind) {
        EXPECT_EQ(kindRow(kind).maskBit, kind);
    }
    // These names are spelled out because the other tests take the table's word for them: two
    // characters swapped in the table would otherwise go unnoticed. STREQ compares the text, not
    // the pointers.
    EXPECT_STREQ(kindRow(Boy).character, "Seron");
    EXPECT_STREQ(kindRow(Dragon).character, "Volzark");
    EXPECT_STREQ(kindRow(Beast).character, "Mirte");
    EXPECT_STREQ(kindRow(Ghost).character, "Tampe");
    // The all box takes the bit just past the last kind, so with twelve kinds, bits 0 to 11, it is
    // bit 12.
    EXPECT_EQ(settingRow(allKindsSetting).maskBit, pictureKindCount);
    EXPECT_EQ(settingRow(kindsSetting).highest, allFlagsMask);
    EXPECT_EQ(settingRow(countSetting).lowest, uint32_t(pictureCountLowest));
    EXPECT_EQ(settingRow(countSetting).highest, uint32_t(pictureCountHighest));
}

// Each control of both dialog templates shows the table's words in its language; what
// is not a setting's (OK, Cancel, the notice) is all that is left.
TEST(SettingTable, TheDialogTemplatesSpeakTheTablesWords)
{
    const std::string rc = readSourceFile("win32/resources/zintra.rc");
    ASSERT_FALSE(rc.empty());
    // Group 1 is the control's text and group 2 its id.
    const std::regex controlPattern("CONTROL \"([^\"]*)\", (\\w+),");
    int templates = 0;
    // Each "LANGUAGE" line starts the resources of its language.
    for (size_t at = rc.find("\nLANGUAGE "); at != std::string::npos;) {
        // The search starts one past the current match, or it would find the same line again. The
        // loop header has no step of its own, so the position must move on before the continue
        // below.
        const size_t next = rc.find("\nLANGUAGE ", at + 1);
        const std::string section = rc.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;
        const size_t dialog = section.find("\nIDD_CONFIG DIALOG");
        if (dialog == std::string::npos)
            continue;
        // The newline, "LANGUAGE" and the space are 10 characters, so the name starts at 10 and
        // runs to the next comma or space: "LANGUAGE LANG_JAPANESE, ..." gives "LANG_JAPANESE".
        const std::string language = section.substr(10, section.find_first_of(", ", 10) - 10);
        const bool japanese = language == "LANG_JAPANESE";
        ASSERT_TRUE(japanese || language == "LANG_ENGLISH") << language;
        ++templates;
        const auto words = [&](const DialogWords& w) { return std::string(japanese ? w.japanese : w.english); };
        // The body stops at the first line starting with END after the dialog's head, which keeps
        // the controls of later resources in the same language out of the check.
        const std::string body = section.substr(dialog, section.find("\nEND", dialog) - dialog);
        std::vector<std::string> kindTexts;
        std::map<std::string, std::string> byId;
        // Many static controls share one id, so their texts are collected here; in the map by id
        // each would replace the last.
        std::multiset<std::string> others;
        for (std::sregex_iterator c(body.begin(), body.end(), controlPattern), cend; c != cend; ++c) {
            const std::string text = (*c)[1].str(), id = (*c)[2].str();
            // Kind boxes keep the order they have in the template, since their place, not the rest
            // of their id, is compared with the table below.
            if (id.compare(0, 9, "IDC_KIND_") == 0)
                kindTexts.push_back(text);
            else if (id == "IDC_STATIC_NOID")
                others.insert(text);
            else
                byId[id] = text;
        }
        // The kind boxes in PictureKind order, then "All".
        ASSERT_EQ(kindTexts.size(), size_t(pictureKindCount + 1));
        for (int kind = 0; kind < pictureKindCount; ++kind) {
            EXPECT_EQ(kindTexts[kind], words(kindRow(kind).label)) << kindRow(kind).codeName;
        }
        EXPECT_EQ(kindTexts[pictureKindCount], words(settingRow(allKindsSetting).label));
        EXPECT_EQ(byId["IDC_MIRAGE"], words(settingRow(trailSetting).label));
        EXPECT_EQ(byId["IDC_DISP_LOGO"], words(settingRow(logoSetting).label));
        EXPECT_EQ(byId["IDC_COUNT"], "");
        // The count's label with its range, and the group boxes.
        const SettingRow& count = settingRow(countSetting);
        // A range of 1 to 20 gives "1 to 20" in English, which the count's label must contain, so
        // a changed limit also forces a change of the label.
        const std::string range = std::to_string(count.lowest) + (japanese ? " から " : " to ") +
                                  std::to_string(count.highest);
        EXPECT_NE(words(count.label).find(range), std::string::npos) << words(count.label);
        std::multiset<std::string> expected = {words(count.label), words(count.group),
                                               words(settingRow(kindsSetting).label),
                                               words(settingRow(trailSetting).group)};
        for (const std::string& text : others)
            if (text.compare(0, 18, "Zintra  Copyright ") != 0) {
                // Erasing by value removes every equal entry and returns how many there were. A
                // text that is unknown or appears a second time gives 0, and two equal expected
                // texts would give 2, so the expected words must all differ.
                EXPECT_EQ(expected.erase(text), 1u) << "'" << text << "' is not the table's";
            }
        // Each match was erased above, so what remains was found on no control.
        for (const std::string& text : expected)
            ADD_FAILURE() << "'" << text << "' is missing";
        // One group box serves several settings, so their rows must agree on its words; the
        // expected set names each box just once and relies on that.
        EXPECT_EQ(words(settingRow(kindsSetting).label), words(kindRow(Crest).group));
        EXPECT_EQ(words(settingRow(trailSetting).group), words(settingRow(logoSetting).group));
    }
    // Without this count, a template that the search failed to find would go unchecked and the
    // test would still pass.
    EXPECT_EQ(templates, 2);
}

// Each setting's widget on XScreenSaver's page has the table's id, label, option,
// range and default; every other widget is a framework option's.
TEST(SettingTable, TheSettingsPageXmlIsTheTables)
{
    const std::string xml = readSourceFile("x11/zintra.xml");
    ASSERT_FALSE(xml.empty());
    std::map<std::string, std::string> widgets;
    // The class [^>] also matches line breaks, so an element written over several lines is found
    // whole.
    const std::regex widgetPattern("<(number|boolean|select)\\s[^>]*>");
    for (std::sregex_iterator it(xml.begin(), xml.end(), widgetPattern), end; it != end; ++it)
        widgets[attribute(it->str(), "id")] = it->str();
    for (const SettingRow& row : settingTable) {
        if (!row.pageId)
            continue;
        ASSERT_EQ(widgets.count(row.pageId), 1u) << row.pageId;
        const std::string widget = widgets[row.pageId];
        // Widgets are removed as they are matched, which leaves just those without a setting for
        // the last loop.
        widgets.erase(row.pageId);
        const std::string option = std::string("--") + row.option;
        EXPECT_EQ(attribute(widget, "_label"), settingsPageLabel(row)) << widget;
        if (row.form == SettingForm::number) {
            // The page puts the chosen number in place of the percent sign, so the option and the
            // value are two words of the command.
            EXPECT_EQ(attribute(widget, "arg"), option + " %") << widget;
            EXPECT_EQ(attribute(widget, "low"), std::to_string(row.lowest)) << widget;
            EXPECT_EQ(attribute(widget, "high"), std::to_string(row.highest)) << widget;
            EXPECT_EQ(attribute(widget, "default"), std::to_string(row.defaultValue)) << widget;
        } else if (row.defaultValue == 1) {
            // On by default: the box writes the negated flag when unticked.
            ASSERT_TRUE(row.negatable) << row.option;
            EXPECT_EQ(attribute(widget, "arg-unset"), std::string("--no-") + row.option) << widget;
            EXPECT_EQ(attribute(widget, "arg-set"), "") << widget;
        } else {
            // Off by default: ticking the box writes the plain flag, and unticking writes nothing.
            EXPECT_EQ(attribute(widget, "arg-set"), option) << widget;
            EXPECT_EQ(attribute(widget, "arg-unset"), "") << widget;
        }
    }
    for (const auto& left : widgets) {
        // A widget left over is looked up by its id, which must name an option marked as the
        // framework's.
        EXPECT_TRUE(findHackOption(left.first).framework) << left.second << " is neither a setting nor an option";
    }
    // Both forms of the label: a kind with a character shows the name and then the kind, one
    // without shows its own label alone.
    EXPECT_EQ(settingsPageLabel(kindRow(Boy)), "Seron (boy)");
    EXPECT_EQ(settingsPageLabel(kindRow(Bar)), "BAR");
}

// --help and the man page give each kind the dialog's word beside its option, and take
// the characters' names; the man page documents every setting's option.
TEST(SettingTable, HelpAndManPageNameTheCharactersBesideTheirOptions)
{
    std::string kinds;
    // The separator goes before each kind but the first, giving one text such as "boy (Seron),
    // ..." in PictureKind order. The man page and the help must contain it whole, so a missing or
    // reordered kind fails.
    for (int kind = 0; kind < pictureKindCount; ++kind)
        kinds += (kind ? ", " : "") + kindOptionText(kindRow(kind));
    EXPECT_EQ(kindOptionText(kindRow(Boy)), "boy (Seron)");
    EXPECT_EQ(kindOptionText(kindRow(Crest)), "crest");
    const std::string man = manText(readSourceFile("x11/zintra.6"));
    EXPECT_NE(man.find(kinds), std::string::npos) << kinds;
    for (HackFrontEnd frontEnd : {hackX11, hackWayland}) {
        // The help breaks its lines to fit, so it is squeezed before the search.
        EXPECT_NE(squeezed(hackUsage(frontEnd)).find(kinds), std::string::npos) << hackProgramName(frontEnd);
    }
    for (const SettingRow& row : settingTable) {
        const std::string option = std::string("--") + row.option;
        if (!isKind(row)) {
            // The entry may use .B, .BI or .BR. The space or quote after the option stops a longer
            // option with the same beginning from counting, and an option at a line's end still
            // matches because squeezing turned the line break into a space.
            EXPECT_TRUE(std::regex_search(man, std::regex("\\.B[IR]? " + option + "[ \"]")))
                << option << " has no entry in the man page";
        }
        if (!row.character)
            continue;
        std::string name = row.character;
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(man.find("--" + name), std::string::npos) << name;
        // Both the double dash and the single dash are tried. The second character tells the two
        // words apart below: "--seron" has a dash there and must enable the kind, "-no-seron" has
        // an n and must clear it.
        for (const std::string& word : {"--" + name, "-no-" + name}) {
            const char* argv[] = {"zintra", "--no-crest", word.c_str()};
            HackOptions o;
            std::string message;
            ASSERT_TRUE(parseHackOptions(3, argv, hackX11, o, message)) << word << ": " << message;
            EXPECT_EQ(o.settings.kindEnabled[row.maskBit], word[1] == 'n' ? 0u : 1u) << word;
        }
    }
}

// zintra-render takes each whole setting under the table's option, ranged as the
// table says, in its documented "--trail 0|1" form and the hack's flag forms.
TEST(SettingTable, ZintraRenderTakesTheTablesOptions)
{
    // Parses the words as a command line and returns the parser's result: the checks below expect
    // 0 for accepted words and 2 for a value out of range. The words are taken by value because
    // argv needs writable characters.
    const auto render = [](std::vector<std::string> words, Options& o) {
        words.insert(words.begin(), "zintra-render");
        words.insert(words.end(), {"--out", "unused.png"});
        std::vector<char*> argv;
        // The pointers are taken after the last insert, since inserting can move the strings and
        // leave earlier pointers dangling.
        for (std::string& w : words)
            argv.push_back(&w[0]);
        // Starting from fresh options keeps one call's values from showing up in the next.
        o = Options{};
        return parseOptions(int(argv.size()), argv.data(), o);
    };
    const std::string usage = renderUsageText;
    for (const SettingRow& row : settingTable) {
        if (row.maskBit >= 0)
            continue;
        const std::string option = std::string("--") + row.option;
        // The line break and two spaces require an entry of its own at the start of a help line; a
        // mention within other text does not count.
        EXPECT_NE(usage.find("\n  " + option + " "), std::string::npos) << option << " is not in --help";
        Options o;
        ASSERT_EQ(render({option, std::to_string(row.highest)}, o), 0) << option;
        EXPECT_EQ(settingValue(o.settings, row), row.highest) << option;
        ASSERT_EQ(render({option, std::to_string(row.lowest)}, o), 0) << option;
        EXPECT_EQ(settingValue(o.settings, row), row.lowest) << option;
        // Widened to 64 bits before adding, since a highest value of 0xFFFFFFFF would otherwise
        // wrap to 0 and be within range.
        EXPECT_EQ(render({option, std::to_string(uint64_t(row.highest) + 1)}, o), 2) << option;
        if (row.form == SettingForm::number) {
            // Tried for numbers only: a flag's lowest value of 0 is unsigned, and subtracting 1
            // would wrap to 4294967295 instead of giving -1.
            EXPECT_EQ(render({option, std::to_string(row.lowest - 1)}, o), 2) << option;
            EXPECT_NE(usage.find(std::to_string(row.lowest) + " to " + std::to_string(row.highest)), std::string::npos);
        }
        if (row.form != SettingForm::flag)
            continue;
        ASSERT_EQ(render({option}, o), 0) << option;
        EXPECT_EQ(settingValue(o.settings, row), 1u) << option;
        // The values in turn are 0, 0 and 1, so the bare flag at the end must win over both forms
        // before it.
        ASSERT_EQ(render({option, "0", "--no-" + std::string(row.option), option}, o), 0) << option;
        EXPECT_EQ(settingValue(o.settings, row), 1u) << "a later option overrides an earlier one";
        ASSERT_EQ(render({option, "--no-" + std::string(row.option)}, o), 0) << option;
        EXPECT_EQ(settingValue(o.settings, row), 0u) << option;
    }
    Options o;
    // With no setting given, the parser must leave each row, the kinds included, at the table's
    // default.
    ASSERT_EQ(render({}, o), 0);
    for (const SettingRow& row : settingTable) {
        EXPECT_EQ(settingValue(o.settings, row), row.defaultValue) << row.codeName;
    }
}

// HACKING's name table gives each setting the table's field, registry value, options
// and address key.
TEST(SettingTable, HackingsNameTableIsTheTables)
{
    const std::string hacking = readSourceFile("HACKING.md");
    const size_t start = hacking.find("\n| `Settings` field");
    ASSERT_NE(start, std::string::npos);
    std::map<std::string, std::vector<std::string>> rows;  // by the code name in the first cell
    std::istringstream lines(hacking.substr(start + 1));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);  // the rule under the header
    // The table ends at the first line that does not start with a bar.
    while (std::getline(lines, line) && line.compare(0, 1, "|") == 0) {
        std::vector<std::string> cells;
        std::string cell;
        // Starting at 1 skips the leading bar and makes the look back at i - 1 valid. Each later
        // bar closes a cell, so "| a | b |" gives " a " and " b ", while a bar after a backslash
        // is part of its cell.
        for (size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '|' && line[i - 1] != '\\') {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += line[i];
            }
        }
        std::smatch name;
        // No closing backquote is asked for, so a field written with an index, such as
        // `kindEnabled[i]`, is still filed under its bare name.
        ASSERT_TRUE(std::regex_search(cells[0], name, std::regex("`(\\w+)"))) << line;
        rows[name[1].str()] = cells;
    }
    const auto has = [](const std::string& cell, const std::string& words) {
        return cell.find(words) != std::string::npos;
    };
    for (const SettingRow& row : settingTable) {
        if (isKind(row))
            continue;
        ASSERT_EQ(rows.count(row.codeName), 1u) << row.codeName << " has no row";
        const std::vector<std::string>& cells = rows[row.codeName];
        // Asserted rather than expected, because the cells are indexed up to 4 below.
        ASSERT_EQ(cells.size(), 5u) << row.codeName;
        const std::string option = std::string("`--") + row.option;
        EXPECT_TRUE(has(cells[1], std::string("\"") + row.registryValue + "\"")) << cells[1];
        // An option that takes a value is followed by a space and the value's name; one without
        // ends at its backquote. Either way a longer option does not match.
        EXPECT_TRUE(has(cells[2], option + (row.valueName ? " " : "`"))) << cells[2];
        if (row.negatable) {
            EXPECT_TRUE(has(cells[2], std::string("`--no-") + row.option + "`")) << cells[2];
        }
        // Kinds were skipped above, so a row with a mask bit here is the all box, which this
        // column gives as part of the mask rather than under an option of its own.
        EXPECT_TRUE(has(cells[3], row.maskBit >= 0 ? std::string("`--kinds MASK`") : option)) << cells[3];
        EXPECT_TRUE(has(cells[4], std::string(" `") + row.addressKey + "` ")) << cells[4];
    }
    // Every row of the table but the single kinds was found above, so an equal count means the
    // document has no row that the table lacks.
    EXPECT_EQ(rows.size(), size_t(settingRowCount - pictureKindCount));
    // The kinds' row names their flags and the characters' names.
    const std::string kindOptions = rows["kindEnabled"].at(2);
    EXPECT_TRUE(has(kindOptions, "`--KIND`, `--no-KIND`")) << kindOptions;
    for (int kind = 0; kind < pictureKindCount; ++kind)
        if (const char* character = kindRow(kind).character) {
            std::string name = character;
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(has(kindOptions, "`--" + name + "`")) << name;
        }
}
