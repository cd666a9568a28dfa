// What tools, tests and benchmarks include when they look inside a saver instance: the
// record's members and the engine's own steps. A front end never includes it.
#pragma once

#include "engine/actors.h"
#include "engine/box_union.h"
#include "engine/canvas.h"
#include "engine/drawn_cells.h"
#include "engine/random_source.h"
#include "engine/saver.h"
#include "engine/scratch_heap.h"
