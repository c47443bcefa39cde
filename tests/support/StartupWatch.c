/* Prints each X11 startup-notification message sent to the root window ("new: ...",
 * "remove: ID=..."), one a line, until killed. "ready" comes first, once it listens.
 * A launcher's messages travel in 20-byte pieces: the first typed _NET_STARTUP_INFO_BEGIN,
 * the rest _NET_STARTUP_INFO, the last ending in a nul byte. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

static xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t atom = reply != NULL ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

int main(void) {
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    xcb_screen_t* screen;
    xcb_atom_t begin, more;
    xcb_generic_event_t* event;
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    char message[4096];
    size_t length = 0;

    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "startup-watch: cannot open the display\n");
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    more = Atom(connection, "_NET_STARTUP_INFO");
    /* Launchers send the messages to the root with this mask. */
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), NULL));
    printf("ready\n");
    fflush(stdout);

    while ((event = xcb_wait_for_event(connection)) != NULL) {
        const xcb_client_message_event_t* piece = (const xcb_client_message_event_t*)event;
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && piece->format == 8 &&
            (piece->type == begin || piece->type == more)) {
            int i;
            if (piece->type == begin) length = 0;
            for (i = 0; i < 20; ++i) {
                const char c = (char)piece->data.data8[i];
                if (c == '\0') {
                    message[length] = '\0';
                    printf("%s\n", message);
                    fflush(stdout);
                    length = 0;
                    break;
                }
                if (length + 1 < sizeof message) message[length++] = c;
            }
        }
        free(event);
    }
    return 0;
}
