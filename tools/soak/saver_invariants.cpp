// What must hold of the running engine after every tick: the actors' state and the
// composed frame. Shared by the soak tool and the tests.
#include "tools/soak/saver_invariants.h"

#include <cmath>
#include <cstring>

#include "assets/picture_kind.h"
#include "assets/sheet_layout.h"
#include "engine/saver_internals.h"

namespace {

// Looks into a running saver and answers with text: empty when all holds, otherwise the first
// thing found broken. The actor check takes the actors in index order and stops at the first
// failed test, and the frame check scans the composed pixels row by row. Both only read the
// saver's internals, so they can run between two ticks without changing what comes next. A speed
// is compared by size alone, its sign being the direction, and by exact equality, so a value
// merely close to a table entry fails.
bool isMagnitude(float speed, int32_t steps)
{
    const float magnitude = std::fabs(speed);
    for (int32_t t = 0; t < steps; ++t)
        if (magnitude == speedMagnitude(t))
            return true;
    return false;
}

bool insideCanvas(const Canvas& canvas, float x, float y)
{
    // The position is the top left corner of a cell, so the far limit is the canvas less one cell,
    // with both ends allowed: on a canvas exactly one cell wide only x = 0 passes. A NaN fails
    // these comparisons and so counts as outside.
    return x >= 0.0f && x <= float(canvas.width - cellWidth) && y >= 0.0f && y <= float(canvas.height - cellHeight);
}

std::string actorProblem(const Actor* actors, int32_t i, const char* what)
{
    return "actor " + std::to_string(i) + ": " + what + " (x " + std::to_string(actors[i].x) + ", y " +
           std::to_string(actors[i].y) + ", vx " + std::to_string(actors[i].vx) + ", vy " +
           std::to_string(actors[i].vy) + ", kind " + std::to_string(actors[i].kind) + ")";
}

}  // namespace

std::string brokenActorInvariant(const Saver& saver)
{
    const Settings& settings = saver.internals.settings;
    const Canvas& canvas = saver.internals.canvas;
    const Actor* actors = saver.internals.actors;
    for (int32_t i = 0; i < settings.pictureCount; ++i) {
        const Actor& a = actors[i];
        if (!insideCanvas(canvas, a.x, a.y))
            return actorProblem(actors, i, "outside the canvas");
        if (!isMagnitude(a.vx, 40))
            return actorProblem(actors, i, "horizontal speed not from the table");
        if (!isMagnitude(a.vy, 30))
            return actorProblem(actors, i, "vertical speed not from the table");
        // The range has to be tested before the kind is used as an index into kindEnabled.
        if (a.kind < 0 || a.kind >= pictureKindCount || settings.kindEnabled[a.kind] == 0)
            return actorProblem(actors, i, "kind not enabled");
        if (a.crestVariant < 0 || a.crestVariant > 3)
            return actorProblem(actors, i, "crest variant out of range");
        if (a.trailIndex < 0 || a.trailIndex >= trailSlots)
            return actorProblem(actors, i, "trail index out of range");
        for (int32_t k = 0; k < trailSlots; ++k) {
            if (!insideCanvas(canvas, a.trailX[k], a.trailY[k]))
                return actorProblem(actors, i, "trail slot outside the canvas");
            if (!settings.trail && (a.trailX[k] != a.trailX[0] || a.trailY[k] != a.trailY[0]))
                return actorProblem(actors, i, "trail slot moved while the trail is off");
        }
        if (!settings.trail && a.trailIndex != 0)
            return actorProblem(actors, i, "trail index moved while the trail is off");
        // trailIndex stands one past the newest slot. Adding trailSlots before the remainder keeps
        // the sum from going negative: index 0 gives trailSlots - 1.
        const int32_t last = (a.trailIndex + trailSlots - 1) % trailSlots;
        if (settings.trail && (a.trailX[last] != a.x || a.trailY[last] != a.y))
            return actorProblem(actors, i, "newest trail slot is not the drawn position");
    }
    return {};
}

std::string brokenFrameInvariant(const Saver& saver)
{
    const Canvas& canvas = saver.internals.canvas;
    for (int32_t y = 0; y < canvas.height; ++y) {
        const uint8_t* row = canvas.framePixels + size_t(y) * size_t(canvas.pitch);
        // Only width bytes are searched, so whatever lies between width and pitch is not judged.
        if (const void* hole = std::memchr(row, 0, size_t(canvas.width)))
            return "frame pixel (" + std::to_string(static_cast<const uint8_t*>(hole) - row) + ", " +
                   std::to_string(y) + ") holds index 0";
    }
    return {};
}
