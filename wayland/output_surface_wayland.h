// Each output's surface: a layer-shell overlay over all of it, or a full-screen toplevel
// where the compositor has no layer shell, and the wl_shm buffers that show its saver.
#pragma once
#include <cstdint>

#include "engine/changed_rect.h"
#include "wayland/client_wayland.h"

// Gives the output its surface with the role the compositor offers; committed without
// a buffer, so the compositor answers with the size to draw.
void createSurfaceFor(WaylandClient& client, WaylandOutput& output);
// Takes the surface and its buffers away. A frame callback that can no longer come is
// taken as answered when no other output waits for one, or the run would rest for good.
void destroySurfaceOf(WaylandClient& client, WaylandOutput& output);
// The buffers go; the next commit makes new ones of the current size and scale.
void dropBuffers(WaylandOutput& output);
// One tick's exact changed region, kept for the next commit to convert and, as a few
// merged boxes, to send as damage.
void noteChangedRegion(WaylandOutput& output, const ChangedRect* region, int32_t count);
// The whole frame changed: a new saver, or another instance shown on the output.
void noteWholeFrameChanged(WaylandOutput& output);
// Commits the latest frame of the output's instance when the compositor has asked for
// one and something changed: a free buffer copies from the last committed one what
// changed before that commit and converts what changed since, and the merged boxes go
// as damage; the session is told a frame was handed. Returns 0 when no buffer could be
// made.
int presentOutput(WaylandClient& client, WaylandOutput& output, int64_t nowUs);
