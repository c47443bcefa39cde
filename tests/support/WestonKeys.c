/* A weston plugin for end-to-end tests on the headless backend, which has no input devices:
 * it adds a seat with a keyboard whose keys come from a FIFO, so the program under test
 * receives ordinary wl_keyboard events from the compositor, and it logs which window holds
 * the keyboard focus. It also offers the activation protocol weston lacks, through which a
 * program started with an activation token ends its startup notification, and logs each
 * activation. Pictures of the output come from weston's own screenshooter.
 *
 * Load with weston --modules=<this file>. Environment:
 *   WESTON_KEYS_FIFO  commands, one a line: "key N" (press and release evdev key N),
 *                     "press N", "release N"
 *   WESTON_KEYS_LOG   appended lines: "focus X Y W H TITLE" when a window gets the keyboard
 *                     (its window geometry on the output), "focus none" when none has it,
 *                     "activate TOKEN" when a client activates a surface with a token */

#include <libweston/libweston.h>
#include <libweston/version.h>
/* From weston 12 on, the desktop shell API is part of libweston itself. */
#if WESTON_VERSION_MAJOR >= 12
#include <libweston/desktop.h>
#else
#include <libweston-desktop/libweston-desktop.h>
#endif

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server-core.h>

#include "xdg-activation-v1-server-protocol.h"

/* Exported by libweston but declared only in its private headers. */
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec,
                      const char* seat_name);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
#if WESTON_VERSION_MAJOR >= 16
/* Weston 16 passes a key as one event. */
void notify_key(const struct weston_key_event* event);
#else
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
#endif

struct keys {
    struct weston_seat seat;
    struct wl_listener focus_listener;
    FILE* log;
    char line[4096];
    size_t length;
};

static void log_line(struct keys* keys, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

static void log_line(struct keys* keys, const char* format, ...) {
    va_list args;
    if (keys->log == NULL) return;
    va_start(args, format);
    vfprintf(keys->log, format, args);
    va_end(args);
    fputc('\n', keys->log);
    fflush(keys->log);
}

static void send_key(struct keys* keys, uint32_t key, enum wl_keyboard_key_state state) {
    struct timespec now;
    weston_compositor_get_time(&now);
#if WESTON_VERSION_MAJOR >= 16
    struct weston_key_event event;
    weston_key_event_init(&event, &now, &keys->seat, key, state, STATE_UPDATE_AUTOMATIC);
    notify_key(&event);
#else
    notify_key(&keys->seat, &now, key, state, STATE_UPDATE_AUTOMATIC);
#endif
}

static void on_focus(struct wl_listener* listener, void* data) {
    struct keys* keys = wl_container_of(listener, keys, focus_listener);
    struct weston_keyboard* keyboard = data;
    struct weston_surface* surface = keyboard->focus;
    struct weston_view* view;
    struct weston_geometry geometry = {0, 0, 0, 0};
    const char* title = "";
    float x = 0, y = 0;

    if (surface == NULL) {
        log_line(keys, "focus none");
        return;
    }
    if (weston_surface_is_desktop_surface(surface)) {
        struct weston_desktop_surface* desktop = weston_surface_get_desktop_surface(surface);
        geometry = weston_desktop_surface_get_geometry(desktop);
        title = weston_desktop_surface_get_title(desktop);
        if (title == NULL) title = "";
    } else {
        geometry.width = surface->width;
        geometry.height = surface->height;
    }
    if (!wl_list_empty(&surface->views)) {
        view = wl_container_of(surface->views.next, view, surface_link);
#if WESTON_VERSION_MAJOR >= 12
        struct weston_coord_global position = weston_view_get_pos_offset_global(view);
        x = (float)position.c.x;
        y = (float)position.c.y;
#else
        x = view->geometry.x;
        y = view->geometry.y;
#endif
    }
    log_line(keys, "focus %d %d %d %d %s", (int)x + geometry.x, (int)y + geometry.y, geometry.width,
             geometry.height, title);
}

/* Tokens handed out are never checked: the log shows what the client activates with. */
static void token_set_serial(struct wl_client* client, struct wl_resource* resource,
                             uint32_t serial, struct wl_resource* seat) {
    (void)client;
    (void)resource;
    (void)serial;
    (void)seat;
}

static void token_set_app_id(struct wl_client* client, struct wl_resource* resource,
                             const char* app_id) {
    (void)client;
    (void)resource;
    (void)app_id;
}

static void token_set_surface(struct wl_client* client, struct wl_resource* resource,
                              struct wl_resource* surface) {
    (void)client;
    (void)resource;
    (void)surface;
}

static void token_commit(struct wl_client* client, struct wl_resource* resource) {
    static unsigned count;
    char token[32];
    (void)client;
    snprintf(token, sizeof token, "weston-keys-%u", ++count);
    xdg_activation_token_v1_send_done(resource, token);
}

static void destroy_resource(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    wl_resource_destroy(resource);
}

static const struct xdg_activation_token_v1_interface token_implementation = {
    .set_serial = token_set_serial,
    .set_app_id = token_set_app_id,
    .set_surface = token_set_surface,
    .commit = token_commit,
    .destroy = destroy_resource,
};

static void activation_get_token(struct wl_client* client, struct wl_resource* resource,
                                 uint32_t id) {
    struct wl_resource* token = wl_resource_create(client, &xdg_activation_token_v1_interface,
                                                   wl_resource_get_version(resource), id);
    if (token == NULL) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(token, &token_implementation, NULL, NULL);
}

static void activation_activate(struct wl_client* client, struct wl_resource* resource,
                                const char* token, struct wl_resource* surface) {
    (void)client;
    (void)surface;
    log_line(wl_resource_get_user_data(resource), "activate %s", token);
}

static const struct xdg_activation_v1_interface activation_implementation = {
    .destroy = destroy_resource,
    .get_activation_token = activation_get_token,
    .activate = activation_activate,
};

static void bind_activation(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    struct wl_resource* resource =
        wl_resource_create(client, &xdg_activation_v1_interface, (int)version, id);
    if (resource == NULL) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &activation_implementation, data, NULL);
}

static void run_command(struct keys* keys, char* command) {
    char* argument = strchr(command, ' ');
    unsigned long key;
    if (argument == NULL) return;
    *argument++ = '\0';
    key = strtoul(argument, NULL, 10);
    if (strcmp(command, "key") == 0 || strcmp(command, "press") == 0)
        send_key(keys, (uint32_t)key, WL_KEYBOARD_KEY_STATE_PRESSED);
    if (strcmp(command, "key") == 0 || strcmp(command, "release") == 0)
        send_key(keys, (uint32_t)key, WL_KEYBOARD_KEY_STATE_RELEASED);
}

static int on_fifo(int fd, uint32_t mask, void* data) {
    struct keys* keys = data;
    char buffer[512];
    ssize_t count = read(fd, buffer, sizeof buffer);
    ssize_t i;
    (void)mask;
    for (i = 0; i < count; ++i) {
        if (buffer[i] == '\n') {
            keys->line[keys->length] = '\0';
            run_command(keys, keys->line);
            keys->length = 0;
        } else if (keys->length + 1 < sizeof keys->line) {
            keys->line[keys->length++] = buffer[i];
        }
    }
    return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    const char* fifo = getenv("WESTON_KEYS_FIFO");
    const char* log = getenv("WESTON_KEYS_LOG");
    struct keys* keys;
    struct weston_keyboard* keyboard;
    int fd;
    (void)argc;
    (void)argv;

    if (fifo == NULL) {
        weston_log("weston-keys: WESTON_KEYS_FIFO is not set\n");
        return -1;
    }
    /* Opened for writing too, so the FIFO never reports end of file between writers. */
    fd = open(fifo, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        weston_log("weston-keys: cannot open %s: %s\n", fifo, strerror(errno));
        return -1;
    }
    keys = calloc(1, sizeof *keys);
    if (keys == NULL) return -1;
    if (log != NULL) keys->log = fopen(log, "a");

    weston_seat_init(&keys->seat, compositor, "keys");
    if (weston_seat_init_keyboard(&keys->seat, NULL) < 0) return -1;
    keyboard = weston_seat_get_keyboard(&keys->seat);
    keys->focus_listener.notify = on_focus;
    wl_signal_add(&keyboard->focus_signal, &keys->focus_listener);

    wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), fd, WL_EVENT_READABLE,
                         on_fifo, keys);
    if (wl_global_create(compositor->wl_display, &xdg_activation_v1_interface, 1, keys,
                         bind_activation) == NULL)
        return -1;
    log_line(keys, "ready");
    return 0;
}
