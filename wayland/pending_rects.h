// What one buffer (or one commit's damage) still lacks: the frame rectangles changed since
// it was last brought up to date, or the whole frame once there are too many to list.
#pragma once
#include <cstdint>

#include "engine/changed_rect.h"

constexpr int32_t maxPendingRects = 4096;

struct PendingRects {
    ChangedRect rects[maxPendingRects];
    int32_t count;
    int32_t whole;  // everything is pending; rects then lists nothing
};

// Nothing pending: the buffer shows the latest frame.
void clearPending(PendingRects& pending);
// The whole frame pending: a new buffer, or a frame the buffer never saw the start of.
void markWholePending(PendingRects& pending);
// Adds one tick's changed rectangles; past maxPendingRects the whole frame is pending.
void addPending(PendingRects& pending, const ChangedRect* rects, int32_t count);
