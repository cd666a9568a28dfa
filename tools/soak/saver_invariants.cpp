// What must hold of the running engine after every tick: the actors' state and the
// composed frame. Shared by the soak tool and the tests.
#include "tools/soak/saver_invariants.h"

#include <cmath>
#include <cstring>

#include "assets/sheet_layout.h"
#include "engine/actors.h"
#include "engine/canvas.h"
#include "settings/settings.h"

namespace {

bool isMagnitude(float speed, int32_t steps)
{
    const float magnitude = std::fabs(speed);
    for (int32_t t = 0; t < steps; ++t)
        if (magnitude == speedMagnitude(t))
            return true;
    return false;
}

bool insideCanvas(float x, float y)
{
    return x >= 0.0f && x <= float(canvas.width - cellWidth) && y >= 0.0f && y <= float(canvas.height - cellHeight);
}

std::string actorProblem(int32_t i, const char* what)
{
    return "actor " + std::to_string(i) + ": " + what + " (x " + std::to_string(actors[i].x) + ", y " +
           std::to_string(actors[i].y) + ", vx " + std::to_string(actors[i].vx) + ", vy " +
           std::to_string(actors[i].vy) + ", kind " + std::to_string(actors[i].kind) + ")";
}

}  // namespace

std::string brokenActorInvariant()
{
    for (int32_t i = 0; i < settings.objNum; ++i) {
        const Actor& a = actors[i];
        if (!insideCanvas(a.x, a.y))
            return actorProblem(i, "outside the canvas");
        if (!isMagnitude(a.vx, 40))
            return actorProblem(i, "horizontal speed not from the table");
        if (!isMagnitude(a.vy, 30))
            return actorProblem(i, "vertical speed not from the table");
        if (a.kind < 0 || a.kind >= 12 || settings.kindEnabled[a.kind] == 0)
            return actorProblem(i, "kind not enabled");
        if (a.crestVariant < 0 || a.crestVariant > 3)
            return actorProblem(i, "crest variant out of range");
        if (a.trailIndex < 0 || a.trailIndex > 15)
            return actorProblem(i, "trail index out of range");
        for (int32_t k = 0; k < 16; ++k) {
            if (!insideCanvas(a.trailX[k], a.trailY[k]))
                return actorProblem(i, "trail slot outside the canvas");
            if (!settings.mirage && (a.trailX[k] != a.trailX[0] || a.trailY[k] != a.trailY[0]))
                return actorProblem(i, "trail slot moved while the trail is off");
        }
        if (!settings.mirage && a.trailIndex != 0)
            return actorProblem(i, "trail index moved while the trail is off");
        const int32_t last = (a.trailIndex + 15) % 16;
        if (settings.mirage && (a.trailX[last] != a.x || a.trailY[last] != a.y))
            return actorProblem(i, "newest trail slot is not the drawn position");
    }
    return {};
}

std::string brokenFrameInvariant()
{
    for (int32_t y = 0; y < canvas.height; ++y) {
        const uint8_t* row = canvas.framePixels + size_t(y) * size_t(canvas.pitch);
        if (const void* hole = std::memchr(row, 0, size_t(canvas.width)))
            return "frame pixel (" + std::to_string(static_cast<const uint8_t*>(hole) - row) + ", " +
                   std::to_string(y) + ") holds index 0";
    }
    return {};
}
