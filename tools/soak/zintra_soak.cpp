// Soak: runs the saver's engine offscreen for many ticks across random seeds, client
// sizes and settings, and checks every invariant of the actors and the frame after
// every tick.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine/saver.h"
#include "settings/numbers_from_text.h"
#include "settings/settings.h"
#include "tools/soak/saver_invariants.h"

namespace {

// Puts the engine through many separate lives: each pass of main's loop draws a Run, turns it into
// settings, makes a saver, ticks it and checks it, then releases it before the next draw. The
// picture sheet is unpacked once and serves all the runs. The draws come from one generator
// started with --seed, so the same command line repeats the same runs. The first failure prints
// the run's values and ends the program.
const char usageText[] =
    "usage: zintra-soak [--ticks N] [--run-ticks R] [--seed S]\n"
    "\n"
    "Runs N ticks in all (default 10000000), in runs of R ticks (default 20000). Each\n"
    "run creates the engine afresh with a random saver seed, client size (1x1 to\n"
    "2560x1600, and now and then one of the edge sizes) and settings, all drawn from\n"
    "S (default 1). After every tick it checks the actors (inside the canvas, speeds\n"
    "from the table, kinds enabled, trail slots) and that the frame holds no index 0.\n"
    "Exit status: 0 when nothing broke, 1 at the first broken invariant or failed\n"
    "creation, 2 for a bad command line.\n";

// One run's random values, kept as drawn so that describe can print them when the run fails.
struct Run {
    uint32_t seed;
    int32_t width;
    int32_t height;
    int32_t count;
    uint32_t kinds;
    uint32_t trail;
    uint32_t logo;
};

// Spells the values as command line options, the kinds as a hex mask.
std::string describe(const Run& r)
{
    char text[160];
    std::snprintf(text, sizeof text, "--seed %" PRIu32 " --size %dx%d --count %d --kinds 0x%03x --trail %u --logo %u",
                  r.seed, int(r.width), int(r.height), int(r.count), unsigned(r.kinds), unsigned(r.trail),
                  unsigned(r.logo));
    return text;
}

// The order of the draws is part of what a seed means: adding, dropping or moving one gives other
// runs for the same --seed.
Run drawRun(std::mt19937_64& random)
{
    // Two of the sizes come one pixel below, exact and one pixel above, to catch comparisons that
    // are off by one; 1x1 is the smallest client drawn.
    static const int32_t edgeSizes[][2] = {{1, 1},     {159, 104}, {160, 105},  {161, 106},
                                           {639, 479}, {640, 480}, {641, 481}, {1366, 768}};
    Run r;
    r.seed = uint32_t(random());
    // About one run in eight takes an edge size. Otherwise the remainder, 0 to 2559 for the width,
    // plus 1 gives 1 to 2560, so a side is never 0.
    if (random() % 8 == 0) {
        const auto& edge = edgeSizes[random() % (sizeof edgeSizes / sizeof edgeSizes[0])];
        r.width = edge[0];
        r.height = edge[1];
    } else {
        r.width = int32_t(1 + random() % 2560);
        r.height = int32_t(1 + random() % 1600);
    }
    // The + 1 in the divisor lets the highest count come up too.
    r.count = int32_t(pictureCountLowest + random() % (pictureCountHighest - pictureCountLowest + 1));
    // Drawn again until a bit of kindBitsMask is set; the other bits of allFlagsMask stay as they
    // fell.
    do
        r.kinds = uint32_t(random() & allFlagsMask);
    while ((r.kinds & kindBitsMask) == 0);
    r.trail = uint32_t(random() & 1);
    r.logo = uint32_t(random() & 1);
    return r;
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "zintra-soak: %s\nTry 'zintra-soak --help'.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    uint64_t ticks = 10000000, runTicks = 20000, seed = 1;
    for (int i = 1; i < argc; i += 2) {  // options come in pairs of name and value
        const std::string name = argv[i];
        // Takes no value and acts as soon as it is reached, so options after it go unread.
        if (name == "--help") {
            std::fputs(usageText, stdout);
            return 0;
        }
        uint64_t* target = name == "--ticks" ? &ticks : name == "--run-ticks" ? &runTicks : name == "--seed" ? &seed : nullptr;
        if (!target)
            return usageError("unknown option '" + name + "'");
        if (i + 1 >= argc || !parseUnsigned(argv[i + 1], UINT64_MAX, *target, false))
            return usageError(name + " needs a whole number");
    }
    // With runs of 0 ticks, done would never grow and the loop below would not end.
    if (ticks == 0 || runTicks == 0)
        return usageError("--ticks and --run-ticks must be at least 1");

    PictureSheet sheet = {};
    if (!unpackSheet(sheet)) {
        std::fprintf(stderr, "zintra-soak: no memory for the sheet\n");
        return 1;
    }
    Saver saver = {};
    std::mt19937_64 random(seed);
    uint64_t done = 0, runs = 0;
    while (done < ticks) {
        const Run run = drawRun(random);
        Settings settings;
        setDefaultSettings(settings);
        settings.pictureCount = run.count;
        applyKindMask(settings, run.kinds);
        settings.trail = run.trail;
        settings.showLogo = run.logo;
        if (!makeSaver(saver, sheet, settings, run.seed, run.width, run.height)) {
            std::fprintf(stderr, "zintra-soak: creation failed: %s\n", describe(run).c_str());
            return 1;
        }
        ++runs;
        // The last run is cut to what remains: 50000 ticks in runs of 20000 go as 20000, 20000 and
        // 10000.
        const uint64_t length = std::min(runTicks, ticks - done);
        for (uint64_t tick = 1; tick <= length; ++tick) {
            composeNextFrame(saver);
            // The frame is scanned only when the actors hold, so a broken actor is what gets
            // reported if both fail.
            std::string broken = brokenActorInvariant(saver);
            if (broken.empty())
                broken = brokenFrameInvariant(saver);
            if (!broken.empty()) {
                std::fprintf(stderr, "zintra-soak: after tick %" PRIu64 " of %s: %s\n", tick, describe(run).c_str(),
                             broken.c_str());
                return 1;
            }
        }
        // Released before the next pass makes a new saver in the same object.
        releaseSaver(saver);
        done += length;
    }
    releaseSheet(sheet);
    std::printf("ok   %" PRIu64 " ticks in %" PRIu64 " runs from seed %" PRIu64 ", every invariant held\n", done, runs,
                seed);
    return 0;
}
