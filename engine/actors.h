// The flying pictures: placement, motion, bounces, kind changes and trail.
#pragma once
#include <cstdint>

struct Actor {
    float x;
    float y;
    float vx;
    float vy;
    int32_t kind;
    int32_t crestVariant;
    float trailX[16];
    float trailY[16];
    int32_t trailIndex;
};

extern Actor* actors;
extern int32_t enabledKindCount;

// Magnitude 1 - t * (-0.2f), rounded once to single precision.
float speedMagnitude(int32_t t);
// The (n+1)-th enabled kind for n = rollRandom() mod enabledKindCount.
int32_t pickKind();
// Places objNum actors; returns 0 when the actor array could not be had.
int initActors();
void stepActor(int32_t index);
