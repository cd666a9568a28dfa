// The flying pictures: placement, motion, bounces, kind changes and trail.
#include "engine/actors.h"

#include "assets/picture_kind.h"
#include "assets/sheet_layout.h"
#include "engine/random_source.h"
#include "engine/saver.h"
#include "engine/scratch_heap.h"
#include "settings/settings.h"

namespace {

// Afterimages in drawing order: oldest (darkest column) first.
struct TrailImage {
    int32_t lag;
    int32_t column;
};
constexpr TrailImage trailImages[3] = {{12, 3}, {8, 2}, {4, 1}};

float horizontalMagnitude(RandomSource& random) { return speedMagnitude(rollRandom(random) % 40); }
float verticalMagnitude(RandomSource& random) { return speedMagnitude(rollRandom(random) % 30); }

int32_t bandRowOf(const Actor& a)
{
    return a.kind == Crest ? crestBandRow[a.crestVariant] : kindBandRow[a.kind];
}
}  // namespace

float speedMagnitude(int32_t t)
{
    // The constant is the single-precision 0.2, so some magnitudes sit one ulp high.
    return float(1.0 - double(t) * double(-0.2f));
}

int32_t pickKind(Saver& saver)
{
    const int32_t roll = rollRandom(saver.internals.random);
    const int32_t enabledKindCount = saver.internals.enabledKindCount;
    // Validated settings always enable a kind; without one the walk's own answer is Crest.
    if (enabledKindCount <= 0)
        return Crest;
    int32_t n = roll % enabledKindCount;
    for (int32_t kind = 0; kind < pictureKindCount; ++kind) {
        if (saver.internals.settings.kindEnabled[kind] == 0)
            continue;
        if (n == 0)
            return kind;
        --n;
    }
    return Crest;
}

bool initActors(Saver& saver)
{
    Saver::Internals& s = saver.internals;
    const int32_t count = s.settings.pictureCount;
    s.enabledKindCount = countEnabledKinds(s.settings);
    s.actors = static_cast<Actor*>(scratchAlloc(s.heap, uint32_t(sizeof(Actor)) * uint32_t(count)));
    if (!s.actors)
        return false;
    RandomSource& random = s.random;
    const int32_t xRange = s.canvas.width - cellWidth;
    const int32_t yRange = s.canvas.height - cellHeight;
    for (int32_t i = 0; i < count; ++i) {
        Actor& a = s.actors[i];
        a.kind = pickKind(saver);
        if (a.kind == Crest)
            a.crestVariant = rollRandom(random) % 4;
        a.x = float(rollRandom(random) % xRange);
        a.y = float(rollRandom(random) % yRange);
        a.vx = horizontalMagnitude(random);
        if (rollRandom(random) & 1)
            a.vx = -a.vx;
        a.vy = verticalMagnitude(random);
        if (rollRandom(random) & 1)
            a.vy = -a.vy;
        for (int32_t k = 0; k < trailSlots; ++k) {
            a.trailX[k] = a.x;
            a.trailY[k] = a.y;
        }
        a.trailIndex = 0;
    }
    return true;
}

void stepActor(Saver& saver, int32_t index)
{
    Actor& a = saver.internals.actors[index];
    RandomSource& random = saver.internals.random;
    const int32_t right = saver.internals.canvas.width - cellWidth;
    const int32_t bottom = saver.internals.canvas.height - cellHeight;

    // Both sums are exact in double; each is rounded once on store.
    const double sx = double(a.x) + double(a.vx);
    const double sy = double(a.y) + double(a.vy);
    a.x = float(sx);
    a.y = float(sy);

    bool bounced = false;
    // The right edge tests the exact sum, so a sum that only rounds up to the edge
    // is stored there and bounces one step later.
    if (sx >= double(right)) {
        a.vx = -horizontalMagnitude(random);
        a.x = float(right);
        bounced = true;
    }
    if (a.x < 0.0f) {
        a.x = 0.0f;
        a.vx = horizontalMagnitude(random);
        bounced = true;
    }
    // The bottom edge tests the stored value, so a sum rounding onto it bounces at once.
    if (a.y >= float(bottom)) {
        a.vy = -verticalMagnitude(random);
        a.y = float(bottom);
        bounced = true;
    }
    if (a.y < 0.0f) {
        a.y = 0.0f;
        a.vy = verticalMagnitude(random);
        bounced = true;
    }

    if (bounced) {
        a.kind = pickKind(saver);
        if (a.kind == Crest)
            a.crestVariant = rollRandom(random) % 4;
    }

    const int32_t bandRow = bandRowOf(a);
    if (saver.internals.settings.trail) {
        a.trailX[a.trailIndex] = a.x;
        a.trailY[a.trailIndex] = a.y;
        a.trailIndex = (a.trailIndex + 1) % trailSlots;
        for (const TrailImage& image : trailImages) {
            int32_t e = a.trailIndex - image.lag;
            if (e < 0)
                e += trailSlots;
            blitCell(saver, bandRow, image.column, int32_t(a.trailX[e]), int32_t(a.trailY[e]));
        }
    }
    blitCell(saver, bandRow, 0, int32_t(a.x), int32_t(a.y));
}
