// A pointer for a compositor that has none (sway's headless backend): it asks for one virtual
// pointer through wlroots' virtual pointer protocol and stays until it is ended. It moves
// nothing itself; with a pointer on the seat, `swaymsg seat seat0 cursor ...` reaches clients
// as a real pointer's motion and clicks do. Exits 2 when the compositor offers no such pointer.

#include <cstdio>
#include <cstring>
#include <wayland-client.h>

// The two interfaces as far as this program uses them: the manager's one request.
static const wl_interface virtual_pointer_interface = {"zwlr_virtual_pointer_v1", 1, 0, nullptr, 0, nullptr};
static const wl_interface *create_types[] = {&wl_seat_interface, &virtual_pointer_interface};
static const wl_message manager_requests[] = {{"create_virtual_pointer", "?on", create_types}};
static const wl_interface manager_interface = {"zwlr_virtual_pointer_manager_v1", 1, 1, manager_requests, 0, nullptr};

static wl_proxy *manager = nullptr;

static void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (std::strcmp(interface, manager_interface.name) == 0)
        manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &manager_interface, 1));
}

static void global_remove(void *, wl_registry *, uint32_t) {}

static const struct wl_registry_listener listener = {global, global_remove};

int main(void)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 2;
    }
    // No seat named: the compositor's default one.
    wl_proxy *pointer = wl_proxy_marshal_constructor(manager, 0, &virtual_pointer_interface, nullptr, nullptr);
    if (!pointer || wl_display_roundtrip(display) < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
