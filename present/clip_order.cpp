// A server refuses a clip list that claims an order it does not have, so the claim is
// checked rather than assumed.
#include "present/clip_order.h"

bool bandedFromTop(const ChangedRect* rects, int32_t count)
{
    for (int32_t i = 1; i < count; ++i) {
        const ChangedRect& before = rects[i - 1];
        const ChangedRect& r = rects[i];
        const bool sameBand = r.top == before.top && r.bottom == before.bottom && r.left >= before.right;
        if (!sameBand && r.top < before.bottom)
            return false;
    }
    return true;
}
