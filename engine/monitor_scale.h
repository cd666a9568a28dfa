// The whole-number scale a monitor's saver is drawn at, from its dots per inch.
#pragma once
#include <cstdint>

// Classic pictures were drawn for 96 dots an inch. From twice that on, each canvas pixel
// shows as a block of whole device pixels, so the pictures keep about their size and stay
// crisp; below it (100 to 175 %) nothing is enlarged, since a block of one and a half
// pixels cannot be drawn without blurring.
inline int32_t scaleForDpi(uint32_t dpi)
{
    constexpr uint32_t classicDpi = 96;
    return dpi < 2 * classicDpi ? 1 : int32_t(dpi / classicDpi);
}
