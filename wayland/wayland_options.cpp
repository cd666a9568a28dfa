// zintra-wayland's command line: the hack's options and names, less the X11-only ones.
#include "wayland/wayland_options.h"

const char waylandUsageText[] =
    "usage: zintra-wayland [options]\n"
    "\n"
    "Pictures fly over a black screen and bounce off its edges, changing kind at\n"
    "every bounce, over a centred logo: a saver of its own on every output of the\n"
    "Wayland compositor named by $WAYLAND_DISPLAY, as a layer-shell overlay where\n"
    "the compositor offers one, else as a full-screen window on each output. A key,\n"
    "a button, a scroll, a touch or moving the pointer more than 4 pixels ends it;\n"
    "start it from an idle daemon, e.g. swayidle -w timeout 600 zintra-wayland.\n"
    "\n"
    "  --count N        number of pictures, 1 to 20 (default 1).\n"
    "  --kinds MASK     enabled kinds as a mask, decimal or 0x-prefixed hex: bit i\n"
    "                   is kind i (0 crest, 1 boy, 2 seven, 3 bar, 4 bell, 5 cherry,\n"
    "                   6 watermelon, 7 replay, 8 dragon, 9 beast, 10 ghost,\n"
    "                   11 chance). At most 0x1fff and at least one of bits 0 to 11\n"
    "                   (default 0x001, the crest alone); bit 12 changes nothing.\n"
    "  --KIND, --no-KIND  enable or disable one kind, e.g. --dragon, --no-crest.\n"
    "  --all-kinds      enable all twelve kinds.\n"
    "  --trail, --no-trail  afterimage trail behind each picture (default off).\n"
    "  --logo, --no-logo    the logo in the middle of each output (default on).\n"
    "  --seed N         random seed, 0 to 4294967295 (default: the clock); output i\n"
    "                   runs with N + i x 0x9E3779B9, the first keeps N.\n"
    "  --frames N       stop stepping after N frames, 1 to 4294967295, and keep the\n"
    "                   last one shown until ended (default: run until ended).\n"
    "  --scale N|auto   draw each picture pixel as an N by N block, 1 to 4; auto (the\n"
    "                   default) takes each output's own scale.\n"
    "  --version        show the version.\n"
    "  --help           show this text.\n"
    "\n"
    "Options may also start with a single dash, and a value may follow an '='\n"
    "(--count=5). A later option overrides an earlier one. Exit status: 0 when\n"
    "ended by input or by the compositor closing its surfaces; 2 for a bad command\n"
    "line, $WAYLAND_DISPLAY unset or no compositor to connect to; 1 when the\n"
    "compositor lacks what it needs or the connection fails. SIGTERM and SIGINT\n"
    "end it, once it has cleaned up, by that same signal.\n";

int parseWaylandOptions(int argc, const char* const* argv, HackOptions& options, std::string& message)
{
    if (const int status = parseHackOptions(argc, argv, options, message))
        return status;
    if (options.help || options.version)
        return 0;
    const char* refused = options.root              ? "--root"
                          : options.windowId != 0   ? "--window-id"
                          : !options.display.empty() ? "--display"
                                                     : nullptr;
    if (refused) {
        message = std::string(refused) + " is an X11 option: zintra-wayland shows on every output of $WAYLAND_DISPLAY";
        return 2;
    }
    return 0;
}
