// Where a window's saver instances go: areas, scales, client sizes and seeds.
#include "engine/screen_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Place {
    ScreenRect area;
    int32_t scale;
    int32_t clientWidth;
    int32_t clientHeight;
    uint32_t seed;
};

bool operator==(const Place& a, const Place& b)
{
    return a.area.x == b.area.x && a.area.y == b.area.y && a.area.width == b.area.width &&
           a.area.height == b.area.height && a.scale == b.scale && a.clientWidth == b.clientWidth &&
           a.clientHeight == b.clientHeight && a.seed == b.seed;
}

std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << p.area.width << "x" << p.area.height << "+" << p.area.x << "+" << p.area.y << " scale " << p.scale
               << " client " << p.clientWidth << "x" << p.clientHeight << " seed " << p.seed;
}

std::vector<Place> lay(ScreenRect window, uint32_t windowDpi, const std::vector<ListedMonitor>& monitors,
                       uint32_t seed)
{
    InstancePlace places[maxInstances];
    const int count = layOutInstances(window, windowDpi, monitors.data(), int(monitors.size()), seed, places);
    std::vector<Place> out;
    for (int i = 0; i < count; ++i)
        out.push_back({places[i].area, places[i].scale, places[i].clientWidth, places[i].clientHeight, places[i].seed});
    return out;
}

constexpr uint32_t step = 0x9E3779B9u;

}  // namespace

TEST(ScreenLayout, EachMonitorWhollyInsideTheWindowGetsAnInstance)
{
    const struct {
        const char* name;
        ScreenRect window;
        uint32_t windowDpi;
        std::vector<ListedMonitor> monitors;
        uint32_t seed;
        std::vector<Place> places;
    } cases[] = {
        {"two side by side", {0, 0, 3840, 1080}, 96, {{{0, 0, 1920, 1080}, 96}, {{1920, 0, 1920, 1080}, 96}}, 5,
         {{{0, 0, 1920, 1080}, 1, 1920, 1080, 5}, {{1920, 0, 1920, 1080}, 1, 1920, 1080, 5 + step}}},
        // The Windows virtual screen: the window starts left of and above the primary.
        {"left of and above the primary", {-1280, -768, 3200, 1848}, 96,
         {{{0, 0, 1920, 1080}, 96}, {{-1280, 0, 1280, 1024}, 96}, {{0, -768, 1024, 768}, 96}}, 3,
         {{{1280, 768, 1920, 1080}, 1, 1920, 1080, 3},
          {{0, 768, 1280, 1024}, 1, 1280, 1024, 3 + step},
          {{1280, 0, 1024, 768}, 1, 1024, 768, 3 + 2 * step}}},
        {"each monitor at its own DPI, sides rounded up", {0, 0, 3201, 1080}, 96,
         {{{0, 0, 1921, 1080}, 192}, {{1921, 0, 1280, 1024}, 144}}, 11,
         {{{0, 0, 1921, 1080}, 2, 961, 540, 11}, {{1921, 0, 1280, 1024}, 1, 1280, 1024, 11 + step}}},
        {"300 % cut", {0, 0, 2000, 1500}, 96, {{{0, 0, 2000, 1500}, 288}}, 12, {{{0, 0, 2000, 1500}, 3, 667, 500, 12}}},
        {"the seed wraps at 32 bits", {0, 0, 1600, 600}, 96, {{{0, 0, 800, 600}, 96}, {{800, 0, 800, 600}, 96}},
         4294967295u, {{{0, 0, 800, 600}, 1, 800, 600, 4294967295u}, {{800, 0, 800, 600}, 1, 800, 600, step - 1}}},
        {"one monitor is its own area", {0, 0, 1024, 768}, 96, {{{0, 0, 1024, 768}, 192}}, 7,
         {{{0, 0, 1024, 768}, 2, 512, 384, 7}}},
        // Only the covered monitor shows the saver; the rest of the window stays black.
        {"only one of several covered", {0, 0, 2000, 1080}, 96, {{{0, 0, 1920, 1080}, 96}, {{1920, 0, 1920, 1080}, 96}},
         9, {{{0, 0, 1920, 1080}, 1, 1920, 1080, 9}}},
        {"a monitor the window does not wholly cover is left out", {0, 0, 3840, 1080}, 96,
         {{{0, 0, 1920, 1080}, 96}, {{1920, 0, 1920, 1080}, 96}, {{3840, 0, 1280, 1024}, 96}}, 1,
         {{{0, 0, 1920, 1080}, 1, 1920, 1080, 1}, {{1920, 0, 1920, 1080}, 1, 1920, 1080, 1 + step}}},
        // Seeds count the instances, so a skipped monitor leaves no gap.
        {"a skipped monitor takes no seed", {0, 0, 1600, 600}, 96,
         {{{-800, 0, 800, 600}, 96}, {{0, 0, 800, 600}, 96}, {{800, 0, 800, 600}, 96}}, 2,
         {{{0, 0, 800, 600}, 1, 800, 600, 2}, {{800, 0, 800, 600}, 1, 800, 600, 2 + step}}},
        {"an empty monitor is left out", {0, 0, 1600, 600}, 96,
         {{{0, 0, 0, 1080}, 96}, {{0, 0, 800, 600}, 96}, {{800, 0, 800, 600}, 96}}, 1,
         {{{0, 0, 800, 600}, 1, 800, 600, 1}, {{800, 0, 800, 600}, 1, 800, 600, 1 + step}}},
        {"none listed: the window at its DPI", {0, 0, 2560, 1600}, 192, {}, 9, {{{0, 0, 2560, 1600}, 2, 1280, 800, 9}}},
        {"none covered: the window", {0, 0, 640, 480}, 96, {{{700, 0, 800, 600}, 192}}, 8,
         {{{0, 0, 640, 480}, 1, 640, 480, 8}}},
        {"a preview", {0, 0, 152, 112}, 96, {}, 6, {{{0, 0, 152, 112}, 1, 152, 112, 6}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lay(c.window, c.windowDpi, c.monitors, c.seed), c.places) << c.name;
}

TEST(ScreenLayout, NoMoreInstancesThanTheMost)
{
    std::vector<ListedMonitor> monitors;
    for (int k = 0; k < 20; ++k)
        monitors.push_back({{k * 100, 0, 100, 100}, 96});
    const std::vector<Place> places = lay({0, 0, 2000, 100}, 96, monitors, 0);
    ASSERT_EQ(places.size(), size_t(maxInstances));
    EXPECT_EQ(places.back().area.x, (maxInstances - 1) * 100);
}

TEST(ScreenLayout, TheScaleFollowsTheDpi)
{
    const struct {
        uint32_t dpi;
        int32_t scale;
    } cases[] = {{0, 1}, {96, 1}, {120, 1}, {168, 1}, {191, 1}, {192, 2}, {287, 2}, {288, 3}, {384, 4}, {960, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(scaleForDpi(c.dpi), c.scale) << c.dpi;
    for (int32_t scale = 1; scale <= 4; ++scale)
        EXPECT_EQ(scaleForDpi(dpiForScale(scale)), scale);
}

TEST(ScreenLayout, ClientSidesNearTheLimitDoNotWrap)
{
    const std::vector<Place> places = lay({0, 0, 2147483647, 3}, 192, {}, 0);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].clientWidth, 1073741824);
    EXPECT_EQ(places[0].clientHeight, 2);
}

TEST(ScreenLayout, KeepShapeLowersTheScaleUntilTheCanvasFitsElseLetterboxes)
{
    const struct {
        const char* what;
        ScreenRect window;
        uint32_t dpi;
        int32_t scale[2];  // by the stretch rule, by keepShape
        int32_t clientWidth[2];
        ScreenRect shown[2];
    } cases[] = {
        {"--scale 3 on 1920x1080", {0, 0, 1920, 1080}, 288, {3, 2}, {640, 960},
         {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}},
        {"--scale 4 on 1920x1080", {0, 0, 1920, 1080}, 384, {4, 2}, {480, 960},
         {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}},
        {"--scale 2 on 1366x768", {0, 0, 1366, 768}, 192, {2, 1}, {683, 1366},
         {{0, 0, 1366, 768}, {0, 0, 1366, 768}}},
        {"a phone in portrait at ratio 3", {0, 0, 1170, 2532}, 288, {3, 1}, {390, 1170},
         {{0, 0, 1170, 2532}, {0, 0, 1170, 2532}}},
        {"2560x1440 at 200 % fits at 2", {0, 0, 2560, 1440}, 192, {2, 2}, {1280, 1280},
         {{0, 0, 2560, 1440}, {0, 0, 2560, 1440}}},
        {"the Windows preview's shape fills", {0, 0, 152, 112}, 96, {1, 1}, {152, 152},
         {{0, 0, 152, 112}, {0, 0, 152, 112}}},
        {"xscreensaver-settings' preview letterboxes", {0, 0, 695, 390}, 96, {1, 1}, {695, 695},
         {{0, 0, 695, 390}, {87, 0, 520, 390}}},
        {"a small phone at ratio 2 pillarboxes", {0, 0, 640, 360}, 192, {2, 1}, {320, 640},
         {{0, 0, 640, 360}, {80, 0, 480, 360}}},
    };
    for (const auto& c : cases) {
        for (int rule = 0; rule < 2; ++rule) {
            InstancePlace p[maxInstances];
            ASSERT_EQ(layOutInstances(c.window, c.dpi, nullptr, 0, 9, p, rule ? FitRule::keepShape : FitRule::stretch), 1);
            SCOPED_TRACE(std::string(c.what) + (rule ? " keepShape" : " stretch"));
            EXPECT_EQ(p[0].scale, c.scale[rule]);
            EXPECT_EQ(p[0].clientWidth, c.clientWidth[rule]);
            EXPECT_EQ(p[0].shown.x, c.shown[rule].x);
            EXPECT_EQ(p[0].shown.y, c.shown[rule].y);
            EXPECT_EQ(p[0].shown.width, c.shown[rule].width);
            EXPECT_EQ(p[0].shown.height, c.shown[rule].height);
            EXPECT_EQ(p[0].monitor, -1);
        }
    }
}

TEST(ScreenLayout, ThePrimaryComesFirstAndTheBoundingBoxHoldsEveryMonitor)
{
    // Listed as a compositor or RandR may list them: the primary third.
    const std::vector<ListedMonitor> monitors = {{{-1280, 56, 1280, 1024}, 96, false},
                                                 {{1920, 0, 1024, 768}, 96, false},
                                                 {{0, 0, 1920, 1080}, 96, true},
                                                 {{0, 0, 0, 0}, 96, false}};
    const ScreenRect box = boundingBoxOf(monitors.data(), int(monitors.size()));
    EXPECT_EQ(box.x, -1280);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.width, 1280 + 1920 + 1024);
    EXPECT_EQ(box.height, 1080);
    InstancePlace p[maxInstances];
    ASSERT_EQ(layOutInstances(box, 96, monitors.data(), int(monitors.size()), 100, p), 3);
    const int32_t wantMonitor[] = {2, 0, 1};
    const int32_t wantX[] = {1280, 0, 3200};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i].monitor, wantMonitor[i]) << i;
        EXPECT_EQ(p[i].area.x, wantX[i]) << i;
        EXPECT_EQ(p[i].seed, monitorSeed(100, i)) << i;
    }
    const ScreenRect none = boundingBoxOf(nullptr, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}
