// The engine's hot paths against their baselines, timed in one run with the repetitions
// of all of them interleaved; prints figure, measured, goal and met for each ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "assets/lzss_decode.h"
#include "assets/packed_image.h"
#include "assets/sheet_layout.h"
#include "engine/saver_internals.h"
#include "tests/reference/plain_versions.h"
#include "tests/reference/scene.h"
#include "tools/pack/lzss_encode.h"

namespace {

// The sheet every benchmark's saver draws from, and the saver being timed.
PictureSheet sharedSheet;
// Benchmarks share this one saver and each sets it up for itself. spreadCells and copyCellRows
// read its canvas, so buildSaver must have run before them.
Saver saver;

// The sheet is unpacked on the first call only, since its pixels are set from then on. A failure
// aborts, so no figure comes from a half-built scene.
void buildSaver(int32_t width, int32_t height, int32_t count, uint32_t trail)
{
    releaseSaver(saver);
    if ((!sharedSheet.pixels && !unpackSheet(sharedSheet)) || !makeScene(saver, sharedSheet, width, height, count, trail))
        std::abort();
}

// The source cell is given as a sheet row and a column from 0 to 3, the target as the canvas pixel
// of its top-left corner.
struct CellPlace {
    int32_t bandRow;
    int32_t column;
    int32_t px;
    int32_t py;
};

// Cells of every band and column at places spread over the canvas, the same every run.
std::vector<CellPlace> spreadCells(int count)
{
    // A fixed seed gives the same places for the same canvas size, so two benchmarks can be
    // compared. On a 1920-wide canvas px runs from 0 to 1760, which keeps the whole cell inside;
    // the canvas must be at least one cell in size.
    std::mt19937 generator(105);
    std::vector<CellPlace> places;
    // The band moves on with each k and the column after 15 of them: k = 14 is the last band of
    // column 0, k = 15 the first of column 1. From k = 60 the cells repeat.
    for (int k = 0; k < count; ++k)
        places.push_back(CellPlace{firstBandRow + cellHeight * (k % bandCount), (k / bandCount) % cellColumns,
                                   int32_t(generator() % uint32_t(saver.internals.canvas.width - cellWidth + 1)),
                                   int32_t(generator() % uint32_t(saver.internals.canvas.height - cellHeight + 1))});
    return places;
}

// A cell as 105 plain row copies, nothing transparent.
void copyCellRows(const CellPlace& place)
{
    // Row 585, column 2 starts at 585 * 640 + 2 * 160 = 374720.
    const uint8_t* source = saver.internals.sheet + place.bandRow * sheetWidth + place.column * cellWidth;
    uint8_t* target = saver.internals.canvas.framePixels + place.py * saver.internals.canvas.pitch + place.px;
    // Nothing is clipped here, so the place must keep all 105 rows and 160 columns on the canvas,
    // as spreadCells does.
    for (int32_t row = 0; row < cellHeight; ++row)
        std::memcpy(target + row * saver.internals.canvas.pitch, source + row * sheetWidth, cellWidth);
}

// 15 bands of 4 columns, so one pass takes every sheet cell once. printRatios divides by it to get
// the time for a cell.
constexpr int blitCells = 60;

void plainRowCopies(benchmark::State& state)
{
    buildSaver(1920, 1080, 1, 0);
    const std::vector<CellPlace> places = spreadCells(blitCells);
    for (auto _ : state) {
        for (const CellPlace& place : places)
            copyCellRows(place);
        // Makes the compiler treat the written frame as read, so it can't drop the copies.
        benchmark::ClobberMemory();
    }
}

void cellBlits(benchmark::State& state)
{
    // The same canvas size and count as in plainRowCopies, hence the same cells at the same
    // places.
    buildSaver(1920, 1080, 1, 0);
    const std::vector<CellPlace> places = spreadCells(blitCells);
    for (auto _ : state) {
        // Runs once per pass before the blits and inside the timed loop, so its cost is spread
        // over the 60 cells.
        startTickCells(saver.internals.drawn);
        for (const CellPlace& place : places)
            blitCell(saver, place.bandRow, place.column, place.px, place.py);
        benchmark::ClobberMemory();
    }
}

// The tick's baseline: the whole background into the frame, then 80 cells as plain copies.
void fullCopyAndPlainCells(benchmark::State& state)
{
    buildSaver(int32_t(state.range(0)), int32_t(state.range(1)), 20, 1);
    // With the trail on, stepActor blits three afterimages and the picture itself, so 20 pictures
    // make 80 cells.
    const std::vector<CellPlace> places = spreadCells(4 * 20);
    for (auto _ : state) {
        // Copies pitch times height bytes, so any padding at the row ends is included.
        std::memcpy(saver.internals.canvas.framePixels, saver.internals.canvas.background, size_t(saver.internals.canvas.pitch) * size_t(saver.internals.canvas.height));
        for (const CellPlace& place : places)
            copyCellRows(place);
        benchmark::ClobberMemory();
    }
}

void trailTick(benchmark::State& state)
{
    // The scene is built once, outside the timing; each iteration carries on from the frame before
    // it.
    buildSaver(int32_t(state.range(0)), int32_t(state.range(1)), 20, 1);
    for (auto _ : state) {
        // The portable part of a tick: the picture and the rectangles to present.
        composeNextFrame(saver);
        const ChangedRect* rects = nullptr;
        benchmark::DoNotOptimize(changedFrame(saver, ChangedShape::mergedBoxes, &rects));
        benchmark::ClobberMemory();
    }
}

// Both decoders are called through the same pointer in the same loop, so they differ only in their
// own work.
void decodeSheet(benchmark::State& state, uint8_t* (*decode)(const PackedImage&, uint8_t*))
{
    const PackedImage image = packedImageFromBytes(packedSheetRecord);
    // The vector zeroes its bytes before timing starts, so neither decoder pays for the first
    // touch of the memory.
    std::vector<uint8_t> sheet(image.unpackedLength);
    for (auto _ : state) {
        decode(image, sheet.data());
        benchmark::ClobberMemory();
    }
    // Counts unpacked bytes, so the reported rate is output per second, not stream read.
    state.SetBytesProcessed(int64_t(state.iterations()) * image.unpackedLength);
}

// Gives the plain decoder the signature that decodeSheet takes.
uint8_t* plainDecode(const PackedImage& image, uint8_t* output)
{
    plainLzssDecode(image, output);
    return output;
}

// The encoders' input is the whole decoded block, with the header bytes that lie ahead of the
// pixels.
std::vector<uint8_t> unpackedSheet()
{
    const PackedImage image = packedImageFromBytes(packedSheetRecord);
    std::vector<uint8_t> sheet(image.unpackedLength);
    lzssDecode(image, sheet.data());
    return sheet;
}

// The encoder is a template argument, so it becomes part of the benchmark's name, by which
// printRatios finds the result.
template <std::vector<uint8_t> (*encode)(const uint8_t*, uint32_t)>
void packSheet(benchmark::State& state)
{
    const std::vector<uint8_t> sheet = unpackedSheet();
    size_t packed = 0;
    for (auto _ : state)
        packed = encode(sheet.data(), uint32_t(sheet.size())).size();
    // RatioReporter picks the size up under this counter name.
    state.counters["bytes"] = double(packed);
}

// Creation's portable work as a saver window's first creation does it: the sheet
// unpacked, then everything from the seed to the painted background.
void creation(benchmark::State& state)
{
    // Frees what an earlier benchmark left. This one also ends with a released saver, so
    // releaseSaver must accept one that is already released.
    releaseSaver(saver);
    PictureSheet sheet = {};
    for (auto _ : state) {
        if (!unpackSheet(sheet) || !makeScene(saver, sheet, int32_t(state.range(0)), int32_t(state.range(1)), 20, 1))
            std::abort();
        // Freeing is kept out of the time but done on each iteration, so the next one again starts
        // with no sheet and no scene.
        state.PauseTiming();
        releaseSaver(saver);
        releaseSheet(sheet);
        state.ResumeTiming();
    }
}

// Seconds per iteration of every repetition, by benchmark name without the repetition.
struct Samples {
    std::map<std::string, std::vector<double>> seconds;
    // A later repetition overwrites the value. Only benchmarks that set the counter have an entry.
    std::map<std::string, double> bytes;
};

// Prints as the console reporter does and also keeps the raw figures for printRatios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    Samples samples;
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            // Aggregates such as the mean arrive here as runs too and would distort the median; a
            // run of no iterations would divide by zero.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // Function name and arguments only, as in trailTick/1920/1080, so all repetitions
            // gather under one key.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            // The accumulated time is in seconds whatever unit the benchmark displays.
            samples.seconds[name].push_back(run.cpu_accumulated_time / double(run.iterations));
            auto bytes = run.counters.find("bytes");
            if (bytes != run.counters.end())
                samples.bytes[name] = bytes->second.value;
        }
    }
};

// Takes a copy, so sorting leaves the samples in order. The list must not be empty. Nine values
// give the one at index 4, eight the mean of indexes 3 and 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Patterns may use only double conversions, up to three; unused arguments are ignored. Text beyond
// 159 characters is cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// One row of the table: figure, measured, goal, met, tab-separated on stdout.
void printRow(const std::string& figure, const std::string& measured, const std::string& goal, bool met)
{
    std::printf("%s\t%s\t%s\t%s\n", figure.c_str(), measured.c_str(), goal.c_str(), met ? "yes" : "NO");
}

// A row is printed only if the benchmarks it needs have run, so a filtered run gives a shorter
// table.
void printRatios(const Samples& samples)
{
    auto have = [&](const char* name) { return samples.seconds.count(name) != 0; };
    // at() throws for an unknown name, so have() must be asked first.
    auto time = [&](const char* name) { return median(samples.seconds.at(name)); };
    if (have("cellBlits") && have("plainRowCopies")) {
        const double ratio = time("cellBlits") / time("plainRowCopies");
        printRow("blitCell / plain copy of the same 105 rows of 160 bytes",
                 format("%.2fx (%.0f / %.0f ns a cell)", ratio, time("cellBlits") * 1e9 / blitCells,
                        time("plainRowCopies") * 1e9 / blitCells),
                 "<= 1.30x", ratio <= 1.30);
    }
    // These names must match the keys RatioReporter builds from the registrations below.
    const struct {
        const char* size;
        const char* tick;
        const char* baseline;
    } ticks[] = {{"1920x1080", "trailTick/1920/1080", "fullCopyAndPlainCells/1920/1080"},
                 {"3840x2160", "trailTick/3840/2160", "fullCopyAndPlainCells/3840/2160"}};
    for (const auto& t : ticks) {
        if (!have(t.tick) || !have(t.baseline))
            continue;
        const double ratio = time(t.tick) / time(t.baseline);
        printRow(std::string("20-picture trail tick / full copy + 80 plain cell copies, ") + t.size,
                 format("%.2fx (%.0f / %.0f us)", ratio, time(t.tick) * 1e6, time(t.baseline) * 1e6), "<= 1.15x",
                 ratio <= 1.15);
    }
    if (have("decodeSheet/engine") && have("decodeSheet/plain")) {
        // Plain time over engine time, the other way round from the ratios above, so here larger
        // is better.
        const double speedup = time("decodeSheet/plain") / time("decodeSheet/engine");
        const double megabytes = sheetBytes / 1e6;
        printRow("sheet decoding speed / byte-at-a-time ring decoder",
                 format("%.2fx (%.0f / %.0f MB/s)", speedup, megabytes / time("decodeSheet/engine"),
                        megabytes / time("decodeSheet/plain")),
                 ">= 2x", speedup >= 2.0);
    }
    if (have("creation/3840/2160")) {
        const double ms = time("creation/3840/2160") * 1e3;
        printRow("creation's portable work at 3840x2160", format("%.1f ms", ms), "< 10 ms", ms < 10.0);
    }
    const char* optimal = "packSheet<lzssEncode>";
    const char* greedy = "packSheet<lzssEncodeGreedy>";
    if (samples.bytes.count(optimal) && samples.bytes.count(greedy)) {
        // Compares sizes, not times; equal sizes meet the goal.
        const double gain = samples.bytes.at(greedy) - samples.bytes.at(optimal);
        printRow("packed sheet stream, optimal parse / greedy parse",
                 format("%.0f / %.0f bytes (%.0f fewer)", samples.bytes.at(optimal), samples.bytes.at(greedy), gain),
                 "no longer", gain >= 0);
    }
}

}  // namespace

BENCHMARK(plainRowCopies);
BENCHMARK(cellBlits);
// The sizes must be those of trailTick, as each ratio pairs the two at one size.
BENCHMARK(fullCopyAndPlainCells)->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK(trailTick)->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK_CAPTURE(decodeSheet, plain, plainDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeSheet, engine, lzssDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(creation)->Args({3840, 2160})->Unit(benchmark::kMillisecond);
// The packed size is the same on every run, so one is enough; these settings override the
// repetition flag from main.
BENCHMARK_TEMPLATE(packSheet, lzssEncode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK_TEMPLATE(packSheet, lzssEncodeGreedy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

int main(int argc, char** argv)
{
    // Large blocks always come fresh from the system, as in a saver that has just
    // started, rather than from memory an earlier repetition already touched.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Interleaved repetitions by default, so both sides of a ratio see the same machine;
    // flags given on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char minTime[] = "--benchmark_min_time=0.1";
    // Goes right after the program name, ahead of the user's own flags.
    args.insert(args.begin() + 1, {repetitions, interleave, minTime});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // Initialize has removed the flags it knows and lowered count, so whatever is left is unknown.
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    RatioReporter reporter;
    // The library's report goes to stderr, leaving stdout to the table alone.
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter.samples);
    benchmark::Shutdown();
    return 0;
}
