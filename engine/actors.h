// The flying pictures: placement, motion, bounces, kind changes and trail.
#pragma once
#include <cstdint>

struct Saver;

// Slots of an actor's ring of past positions; the afterimages lag 4, 8 and 12 behind.
constexpr int32_t trailSlots = 16;

struct Actor {
    float x;
    float y;
    float vx;
    float vy;
    int32_t kind;
    int32_t crestVariant;
    float trailX[trailSlots];
    float trailY[trailSlots];
    int32_t trailIndex;
};

// Magnitude 1 - t * (-0.2f), rounded once to single precision.
float speedMagnitude(int32_t t);
// The (n+1)-th enabled kind for n = rollRandom() mod the number of enabled kinds.
int32_t pickKind(Saver& saver);
// Places the instance's actors; false when the actor array could not be had.
bool initActors(Saver& saver);
void stepActor(Saver& saver, int32_t index);
