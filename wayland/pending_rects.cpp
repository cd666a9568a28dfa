// What one buffer or one commit's damage still lacks since it was last brought up to date.
#include "wayland/pending_rects.h"

void clearPending(PendingRects& pending)
{
    pending.count = 0;
    pending.whole = 0;
}

void markWholePending(PendingRects& pending)
{
    pending.count = 0;
    pending.whole = 1;
}

void addPending(PendingRects& pending, const ChangedRect* rects, int32_t count)
{
    if (pending.whole)
        return;
    if (count > maxPendingRects - pending.count) {
        markWholePending(pending);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        pending.rects[pending.count++] = rects[i];
}
