// zintra-wayland-pointer ACTION...: a virtual pointer on the compositor's first seat, for
// the ending tests. Actions run in order: "wait MS", "move DX DY" (relative motion),
// "to X Y W H" (absolute, to X, Y of a W by H layout), "button" (left press and
// release), "scroll" (one notch down).
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

wl_seat* seat = nullptr;
zwlr_virtual_pointer_manager_v1* manager = nullptr;

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (!seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

uint32_t nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

int main(int argc, char** argv)
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "zintra-wayland-pointer: no compositor\n");
        return 2;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "zintra-wayland-pointer: no zwlr_virtual_pointer_manager_v1\n");
        return 2;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        if (action == "wait" && i + 1 < argc) {
            const long ms = std::atol(argv[++i]);
            const timespec pause = {ms / 1000, (ms % 1000) * 1000000};
            nanosleep(&pause, nullptr);
            continue;
        }
        if (action == "move" && i + 2 < argc) {
            const double dx = std::atof(argv[i + 1]), dy = std::atof(argv[i + 2]);
            i += 2;
            zwlr_virtual_pointer_v1_motion(pointer, nowMs(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
        } else if (action == "to" && i + 4 < argc) {
            const uint32_t x = uint32_t(std::atol(argv[i + 1])), y = uint32_t(std::atol(argv[i + 2]));
            const uint32_t w = uint32_t(std::atol(argv[i + 3])), h = uint32_t(std::atol(argv[i + 4]));
            i += 4;
            zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), x, y, w, h);
        } else if (action == "button") {
            zwlr_virtual_pointer_v1_button(pointer, nowMs(), 0x110, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, nowMs(), 0x110, WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (action == "scroll") {
            zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer, nowMs(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int(15), 1);
        } else {
            std::fprintf(stderr, "zintra-wayland-pointer: unknown action '%s'\n", argv[i]);
            return 2;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
