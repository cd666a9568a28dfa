// zintra-render's command line: its options, the monitor list it takes, and where the
// instances of a run go.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/screen_layout.h"
#include "settings/settings.h"

extern const char renderUsageText[];

// One monitor in Windows coordinates of the virtual screen.
struct Monitor {
    int64_t x;
    int64_t y;
    int32_t width;
    int32_t height;
};

struct Options {
    int32_t clientWidth = 640;
    int32_t clientHeight = 480;
    bool sizeGiven = false;
    std::vector<Monitor> monitors;  // empty: the one --size client at (0, 0)
    int32_t scale = 1;
    uint32_t seed = 1;
    Settings settings = {};  // the defaults once parsed, then what the options set
    uint64_t ticks = 1;
    std::string out;
    std::string gif;
    uint64_t from = 1;
    uint64_t to = 0;  // 0: from + 119
    bool toGiven = false;
    bool fromGiven = false;
    uint64_t every = 1;
    bool fit = false;
    bool help = false;
    bool version = false;
};

// The bounding box of the monitors: the virtual screen the image covers.
struct ScreenBox {
    int64_t left;
    int64_t top;
    int64_t width;
    int64_t height;
};

// Returns 0 when the options are usable, else the exit status after a message.
int parseOptions(int argc, char** argv, Options& o);
// Prints message as a usage error and answers the exit status for one.
int usageError(const std::string& message);
ScreenBox boundingBox(const std::vector<Monitor>& monitors);
// The monitors of the run: the --monitors list, or the --size client alone.
std::vector<Monitor> screenLayout(const Options& o);
// Where the instances go, by the front ends' rule: the screen is the monitors' bounding
// box, and each monitor (all at the --scale's DPI) lies wholly inside it.
int placeInstances(const Options& o, InstancePlace* places);
