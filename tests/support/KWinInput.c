/* Types keys and clicks into a headless KWin through its fake-input protocol, for end-to-end
 * tests: KWin offers no virtual keyboard to ordinary clients. Run KWin with
 * KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 so that it answers a client without a desktop file.
 *
 * Reads commands from standard input, one a line, and prints "done COMMAND" after each once
 * KWin has handled it:
 *   press CODE | release CODE | key CODE   a key by its evdev code (Escape is 1)
 *   move X Y                               the pointer to a point of the desktop
 *   click                                  the left button pressed and released
 * Prints "ready" once input can be sent. */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#define BUTTON_LEFT 0x110

static struct org_kde_kwin_fake_input* input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (input == NULL && strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= 4)
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "kwin-input: no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (input == NULL) {
        fprintf(stderr, "kwin-input: the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "gyrovant tests", "end-to-end tests");
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin) != NULL) {
        char command[16];
        unsigned code;
        double x, y;
        if (sscanf(line, "%15s", command) != 1) continue;
        if (strcmp(command, "move") == 0 && sscanf(line, "%*s %lf %lf", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        } else if (strcmp(command, "click") == 0) {
            org_kde_kwin_fake_input_button(input, BUTTON_LEFT, 1);
            org_kde_kwin_fake_input_button(input, BUTTON_LEFT, 0);
        } else if (sscanf(line, "%*s %u", &code) == 1 &&
                   (strcmp(command, "press") == 0 || strcmp(command, "key") == 0)) {
            org_kde_kwin_fake_input_keyboard_key(input, code, 1);
            if (strcmp(command, "key") == 0) org_kde_kwin_fake_input_keyboard_key(input, code, 0);
        } else if (strcmp(command, "release") == 0 && sscanf(line, "%*s %u", &code) == 1) {
            org_kde_kwin_fake_input_keyboard_key(input, code, 0);
        } else {
            fprintf(stderr, "kwin-input: bad command: %s", line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        printf("done %s", line);
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
