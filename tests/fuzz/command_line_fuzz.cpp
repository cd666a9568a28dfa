// The host's command-line rule on arbitrary text: it always names one mode, and a
// window handle only where the mode takes one.
#include <cstdint>
#include <string>

#include "win32/command_line.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);  // ends at the first NUL
    const SaverCommand command = parseSaverCommand(text.c_str());
    size_t at = 0;
    while (at < text.size() && text[at] != '\0' && (text[at] == ' ' || text[at] == '-' || text[at] == '/'))
        ++at;
    const char letter = at < text.size() ? text[at] : '\0';
    SaverMode expected = SaverMode::Invalid;
    switch (letter) {
    case '\0': expected = SaverMode::SettingsNoOwner; break;
    case 's': case 'S': expected = SaverMode::FullScreen; break;
    case 'p': case 'P': case 'l': case 'L': expected = SaverMode::Preview; break;
    case 'c': case 'C': expected = SaverMode::Settings; break;
    case 'a': case 'A': expected = SaverMode::Password; break;
    default: break;
    }
    FUZZ_CHECK(command.mode == expected);
    const bool takesHandle =
        expected == SaverMode::Preview || expected == SaverMode::Settings || expected == SaverMode::Password;
    if (!takesHandle)
        FUZZ_CHECK(command.window == 0);
    return 0;
}
