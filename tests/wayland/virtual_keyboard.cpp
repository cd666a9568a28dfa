// zintra-wayland-keyboard ACTION...: a virtual keyboard on the compositor's first seat
// that sends evdev key codes, as a real keyboard does (wtype numbers its keys in the
// order it uses them), for the ending tests. Actions run in order: "wait MS", "key CODE"
// (press and release). The keymap is the US one, compiled by the compositor.
//
// The virtual-keyboard protocol (zwp_virtual_keyboard_unstable_v1) is not packaged here;
// its two interfaces are small enough to state by hand.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

extern const wl_interface virtualKeyboardInterface;

const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_interface* createTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};

const wl_message virtualKeyboardRequests[] = {
    {"keymap", "uhu", noTypes},
    {"key", "uuu", noTypes},
    {"modifiers", "uuuu", noTypes},
    {"destroy", "", noTypes},
};
const wl_message managerRequests[] = {{"create_virtual_keyboard", "on", createTypes}};

const wl_interface virtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, virtualKeyboardRequests, 0, nullptr};
const wl_interface managerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr};

enum : uint32_t { requestKeymap = 0, requestKey = 1, requestDestroy = 3 };
constexpr uint32_t keymapFormatXkbV1 = 1;

const char keymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

struct Globals {
    wl_seat* seat;
    wl_proxy* manager;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* g = static_cast<Globals*>(data);
    if (!g->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0)
        g->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

uint32_t nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int keymapFile()
{
    const int fd = memfd_create("zintra-wayland-keyboard", MFD_CLOEXEC);
    if (fd < 0 || write(fd, keymap, sizeof keymap) != ssize_t(sizeof keymap))
        return -1;
    return fd;
}

}  // namespace

int main(int argc, char** argv)
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "zintra-wayland-keyboard: no compositor\n");
        return 2;
    }
    Globals globals = {};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager || !globals.seat) {
        std::fprintf(stderr, "zintra-wayland-keyboard: no zwp_virtual_keyboard_manager_v1 or seat\n");
        return 2;
    }
    wl_proxy* keyboard = wl_proxy_marshal_constructor(globals.manager, 0, &virtualKeyboardInterface, globals.seat,
                                                      nullptr);
    const int fd = keymapFile();
    if (fd < 0) {
        std::fprintf(stderr, "zintra-wayland-keyboard: no memory for the keymap\n");
        return 2;
    }
    // The keymap's text with its terminating zero, as the compositor reads it.
    wl_proxy_marshal(keyboard, requestKeymap, keymapFormatXkbV1, fd, uint32_t(sizeof keymap));
    close(fd);
    wl_display_roundtrip(display);
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        if (action == "wait" && i + 1 < argc) {
            const long ms = std::atol(argv[++i]);
            const timespec pause = {ms / 1000, (ms % 1000) * 1000000};
            nanosleep(&pause, nullptr);
        } else if (action == "key" && i + 1 < argc) {
            const uint32_t code = uint32_t(std::atol(argv[++i]));
            wl_proxy_marshal(keyboard, requestKey, nowMs(), code, uint32_t(WL_KEYBOARD_KEY_STATE_PRESSED));
            wl_proxy_marshal(keyboard, requestKey, nowMs(), code, uint32_t(WL_KEYBOARD_KEY_STATE_RELEASED));
            wl_display_roundtrip(display);
        } else {
            std::fprintf(stderr, "zintra-wayland-keyboard: unknown action '%s'\n", argv[i]);
            return 2;
        }
    }
    wl_proxy_marshal(keyboard, requestDestroy);
    wl_proxy_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
