// The portable creation sequence every front end runs: seed, heap, size rule, palette
// record, frame, sheet, actors, background.
#pragma once
#include <cstdint>

// Builds every engine buffer for a client area from the current settings. Returns 0,
// with the heap destroyed, when any block could not be had.
int setUpSaver(uint32_t seed, int32_t clientWidth, int32_t clientHeight);
// Releases everything setUpSaver took; harmless when nothing was set up.
void tearDownSaver();
