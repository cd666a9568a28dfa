// zintra-wayland's command line: the hack's options and names, less the ones that only
// mean something to an X server, read without libwayland so the rules are tested natively.
#pragma once
#include <string>

#include "hack/hack_options.h"

extern const char waylandUsageText[];

// Fills options as parseHackOptions does and refuses --root, --window-id and --display.
// Returns 0 when usable, else 2 with message saying what is wrong.
int parseWaylandOptions(int argc, const char* const* argv, HackOptions& options, std::string& message);
