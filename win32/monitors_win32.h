// The monitors a full-screen saver covers, and the whole-number scale each is drawn at.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/monitor_scale.h"

// More monitors than this share the last instance's fate: they are not drawn.
constexpr int maxMonitors = 16;

struct MonitorArea {
    RECT rect;      // in screen coordinates
    int32_t scale;  // each canvas pixel shows as a scale by scale block
};

// The system's monitors, the primary first and the rest in the order the system lists
// them. Answers how many, 0 when they could not be listed. Tests stand in for it.
extern int (*listMonitors)(MonitorArea* monitors, int most);
int systemMonitors(MonitorArea* monitors, int most);
// The scale the system's own DPI asks for, where no monitor's can be read.
int32_t systemScale();
