// An output's size in device pixels, which the saver draws in: from the compositor's
// preferred fractional scale, the output's mode or its whole-number scale, and where that
// size stands in the device-pixel layout the session's monitors are listed in.
#pragma once
#include <cstdint>

// What the compositor said of an output and the surface that covers it.
struct OutputDescription {
    int32_t surfaceWidth, surfaceHeight;  // the surface as configured, in logical pixels
    int32_t scale;                        // wl_output's whole-number scale
    uint32_t preferredScale120;           // wp_fractional_scale_v1's, in 120ths; 0 for none
    int32_t modeWidth, modeHeight;        // the current mode; 0 when none came
    bool turned;                          // a quarter-turn transform: the mode's sides swap
    bool viewporter;                      // wp_viewporter is offered
};

struct DeviceSize {
    int32_t width, height;
    // Drawn at buffer scale 1 and shown through the viewport at the surface's size; else
    // at buffer scale `scale`.
    bool viewported;
};

// The preferred fractional scale where it came, else the mode where it is not the
// surface times the whole-number scale (sway 1.7 offers only the viewporter and reports
// 2 for 1.5), else the surface times that scale. Without the viewporter, always the last.
DeviceSize deviceSizeOf(const OutputDescription& output);
// The DPI of a device size over a surface side: 96 times the scale, rounded.
uint32_t dpiOfDeviceSize(int32_t deviceSide, int32_t surfaceSide);
// A logical coordinate of the layout in the device pixels of an output of that size.
int32_t deviceCoordinate(int32_t logical, int32_t deviceSide, int32_t surfaceSide);
