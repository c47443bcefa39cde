/*
 * Talks to the X server and the Wayland compositor directly about frames, positions, font
 * resolution and titles, and redirects keys from windows blocked by a modal one. The X11 functions
 * borrow Qt's connection and return early when there is none; DisplayFontDpi opens a connection of
 * its own instead and so needs no application object. On Wayland, AskClientSideFrame binds the
 * decoration manager on first use and records a decoration for the window, which
 * ForgetClientSideFrame must remove before the window's toplevel goes.
 */
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef GYROVANT_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#endif
#ifdef GYROVANT_HAVE_WAYLAND
#include <wayland-client.h>

#include <map>
#endif

namespace gyrovant {

namespace {

// How long a window waits, before it is mapped, for the window manager to announce its frame.
constexpr auto FrameAnnounceWait = std::chrono::milliseconds(250);

#ifdef GYROVANT_HAVE_XCB
// Null when Qt runs on a platform other than X11. The connection belongs to Qt, so callers must
// not disconnect it, and the application object must already exist.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The 0 in the request lets the server create a name it does not know yet, so XCB_ATOM_NONE means
// the request failed. Each call waits for a reply from the server.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The 32-bit values of a window property; empty when it is not set.
std::vector<std::uint32_t> Property32(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type) {
    // The length is counted in 32-bit units, so at most 1024 values are read. If the property has
    // another type than the one asked for, the server sends no data and the result is empty.
    auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The reply's length is in bytes: 16 bytes make 4 values. They are copied out because the
        // reply is freed below.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Asks the server for the root, which is the right one on a display with several screens too;
// XCB_WINDOW_NONE when the query fails.
xcb_window_t RootWindow(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t root = tree != nullptr ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(tree);
    return root;
}

// _NET_FRAME_EXTENTS as margins; none while the property is not set.
std::optional<QMargins> ReadExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t extents) {
    const std::vector<std::uint32_t> frame =
        Property32(connection, window, extents, XCB_ATOM_CARDINAL);
    // The property's order differs from that of QMargins, which takes left, top, right, bottom:
    // values 4, 5, 30, 6 become left 4, top 30, right 5, bottom 6.
    if (frame.size() != 4) return std::nullopt;
    // Left, right, top, bottom.
    return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]),
                    static_cast<int>(frame[1]), static_cast<int>(frame[3]));
}

// Asking for winId makes Qt create the native window if there is none yet, so the id can be used
// before the window is shown.
xcb_window_t X11Window(QWindow& window) {
    return static_cast<xcb_window_t>(window.winId());
}
#endif

#ifdef GYROVANT_HAVE_WAYLAND
// The two interfaces of xdg-decoration (unstable v1) that this program speaks.
const wl_interface* const NoTypes[] = {nullptr, nullptr};
// A request's place in this table is its opcode, and the string gives its arguments: "u" is an
// unsigned number, "n" a new object, "o" an existing one. Reordering the rows would send the wrong
// request.
const wl_message ToplevelDecorationRequests[] = {
    {"destroy", "", const_cast<const wl_interface**>(NoTypes)},
    {"set_mode", "u", const_cast<const wl_interface**>(NoTypes)},
    {"unset_mode", "", const_cast<const wl_interface**>(NoTypes)},
};
const wl_message ToplevelDecorationEvents[] = {
    {"configure", "u", const_cast<const wl_interface**>(NoTypes)},
};
// The counts 3 and 1 must match the request and event tables, as libwayland reads that many rows.
const wl_interface ToplevelDecorationInterface = {
    "zxdg_toplevel_decoration_v1", 1, 3, ToplevelDecorationRequests, 1, ToplevelDecorationEvents};
// One entry per argument of "no": the new object is a toplevel decoration, and the null leaves the
// type of the toplevel argument undeclared.
const wl_interface* const GetToplevelDecorationTypes[] = {&ToplevelDecorationInterface, nullptr};
const wl_message DecorationManagerRequests[] = {
    {"destroy", "", const_cast<const wl_interface**>(NoTypes)},
    {"get_toplevel_decoration", "no", const_cast<const wl_interface**>(GetToplevelDecorationTypes)},
};
const wl_interface DecorationManagerInterface = {"zxdg_decoration_manager_v1", 1, 2,
                                                 DecorationManagerRequests,    0, nullptr};
// These opcodes are indexes into the request tables above and must change along with them.
constexpr std::uint32_t DecorationDestroy = 0;
constexpr std::uint32_t DecorationSetMode = 1;
constexpr std::uint32_t ManagerGetToplevelDecoration = 1;
constexpr std::uint32_t ModeClientSide = 1;

// The compositor's decoration manager, bound on a queue of our own so that Qt's dispatching
// never sees its objects; none where the compositor offers no choice (GNOME, weston).
wl_proxy* DecorationManager() {
    // The lambda runs on the first call and its result is kept, null included. A first call made
    // before Qt's platform integration is up would therefore leave the manager missing for the
    // rest of the run.
    static wl_proxy* manager = []() -> wl_proxy* {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* display =
            native != nullptr
                ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                : nullptr;
        if (display == nullptr) return nullptr;
        wl_event_queue* queue = wl_display_create_queue(display);
        // Objects inherit the queue of the proxy that creates them. The wrapper carries our queue,
        // so the registry is born on it while the queue of Qt's own display object stays as it
        // was.
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
        wl_registry* registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        struct TFound {
            wl_registry* Registry;
            wl_proxy* Manager;
        } found{registry, nullptr};
        // The listener is static because libwayland keeps the pointer to it rather than a copy.
        static const wl_registry_listener listener = {
            [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
                auto* found = static_cast<TFound*>(data);
                // The first matching global is bound, at version 1 to agree with the interface
                // table, even if the compositor offers a later version.
                if (found->Manager == nullptr &&
                    std::strcmp(interface, DecorationManagerInterface.name) == 0) {
                    found->Manager = static_cast<wl_proxy*>(
                        wl_registry_bind(found->Registry, name, &DecorationManagerInterface, 1));
                }
            },
            [](void*, wl_registry*, std::uint32_t) {},
        };
        wl_registry_add_listener(registry, &listener, &found);
        // By the time the round trip ends, the compositor has announced its existing globals and
        // the listener has filled found.
        wl_display_roundtrip_queue(display, queue);
        // The registry must go before the lambda returns, since its listener data points at the
        // local found.
        wl_registry_destroy(registry);
        // The queue stays: the decorations made from the manager live on it.
        return found.Manager;
    }();
    return manager;
}

// Each window's decoration object, which must go before its toplevel does.
std::map<const QWindow*, wl_proxy*>& Decorations() {
    // Keyed by the window's address: an entry left behind by a deleted window would make a new
    // window at the same address look as if it had been asked already.
    static std::map<const QWindow*, wl_proxy*> decorations;
    return decorations;
}
#endif

} // namespace

// A prefix test, so that variants such as "wayland-egl" count too.
bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void AskFixedFrame(QWindow& window, bool closeBox) {
#ifdef GYROVANT_HAVE_XCB
    // Qt offers a fixed-size window every function unless a button is asked for; the Motif
    // hints say what the design has.
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    constexpr std::uint32_t HintFunctions = 1;
    constexpr std::uint32_t HintDecorations = 2;
    constexpr std::uint32_t FunctionMove = 4;
    constexpr std::uint32_t FunctionClose = 32;
    constexpr std::uint32_t DecorBorder = 2;
    constexpr std::uint32_t DecorTitle = 8;
    constexpr std::uint32_t DecorMenu = 16;
    // The five words are flags, functions, decorations, input mode and status. The flags mark only
    // the second and third as valid. With a close box they are 4 + 32 = 36 and 2 + 8 + 16 = 26;
    // without one, 4 and 10.
    const std::uint32_t hints[5] = {
        HintFunctions | HintDecorations,
        FunctionMove | (closeBox ? FunctionClose : 0),
        DecorBorder | DecorTitle | (closeBox ? DecorMenu : 0),
        0,
        0,
    };
    const xcb_atom_t motif = Atom(connection, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) return;
    // The Motif atom serves as both the property's name and its type.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, X11Window(window), motif, motif, 32, 5,
                        hints);
    // No reply is awaited here, so the flush is what sends the buffered request now.
    xcb_flush(connection);
#else
    (void)window;
    (void)closeBox;
#endif
}

// Asks the window manager what frame it would put around a window that is not mapped yet, then
// polls for the answer. The calling thread is blocked for up to FrameAnnounceWait. Zero margins
// come back for no X11, no support, no answer in time, or a frame without borders, and the caller
// cannot tell these apart.
QMargins AnnouncedFrame(QWindow& window) {
#ifdef GYROVANT_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return {};
    const xcb_window_t id = X11Window(window);
    const xcb_window_t root = RootWindow(connection, id);
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const std::vector<std::uint32_t> supported =
        Property32(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    // Both a running window manager and its support for this request are required; otherwise the
    // full wait would be spent on an answer that is not coming.
    const bool answers =
        !Property32(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW)
             .empty() &&
        std::find(supported.begin(), supported.end(), request) != supported.end();
    if (!answers) return {};
    // A frame announced for an earlier mapping may no longer hold.
    xcb_delete_property(connection, id, extents);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Sent to the root window with the substructure masks, because that is where a window manager
    // listens for such requests.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    const auto deadline = std::chrono::steady_clock::now() + FrameAnnounceWait;
    while (std::chrono::steady_clock::now() < deadline) {
        // The property was deleted above, so whatever is read here was set after that. The first
        // look comes without a sleep, and later ones follow about 2 ms apart.
        if (const std::optional<QMargins> frame = ReadExtents(connection, id, extents))
            return *frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
#else
    (void)window;
#endif
    return {};
}

// Nullopt means there is no X11 connection to ask; zero margins mean the window has no frame
// property at the moment.
std::optional<QMargins> FrameExtents(QWindow& window) {
#ifdef GYROVANT_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return std::nullopt;
    return ReadExtents(connection, X11Window(window), Atom(connection, "_NET_FRAME_EXTENTS"))
        .value_or(QMargins());
#else
    (void)window;
    return std::nullopt;
#endif
}

std::optional<double> DisplayFontDpi() {
#ifdef GYROVANT_HAVE_XCB
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return std::nullopt;
    // Only where Qt is going to use the X display: in a Wayland session it picks Wayland, and
    // asking the display there could start Xwayland for nothing.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    // QT_QPA_PLATFORM outranks the session type: "xcb" goes on even in a Wayland session, while
    // "wayland;xcb" stops here because it does not begin with xcb.
    if (platform != nullptr && *platform != '\0') {
        if (std::strncmp(platform, "xcb", 3) != 0) return std::nullopt;
    } else if (session != nullptr && std::strcmp(session, "wayland") == 0) {
        return std::nullopt;
    }
    int number = 0;
    // xcb_connect returns an object even when it fails, hence the error check below and the
    // disconnect on both paths. It also stores the screen number from DISPLAY: ":0.1" gives 1.
    xcb_connection_t* connection = xcb_connect(nullptr, &number);
    std::optional<double> dpi;
    if (xcb_connection_has_error(connection) == 0) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Steps to the screen DISPLAY names; number 1 advances once. Running out of screens leaves
        // rem at 0 and the resources unread.
        for (; screens.rem > 0 && number > 0; --number)
            xcb_screen_next(&screens);
        if (screens.rem > 0) {
            // The resources are lines of "name:<blanks>value".
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER,
                                 XCB_ATOM_STRING, 0, 1 << 20),
                nullptr);
            if (reply != nullptr) {
                // The property's bytes have no terminating zero, so the string is built with an
                // explicit length.
                const std::string text(
                    static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
                std::free(reply);
                std::size_t line = 0;
                while (line < text.size()) {
                    std::size_t end = text.find('\n', line);
                    if (end == std::string::npos) end = text.size();
                    const std::string entry = text.substr(line, end - line);
                    if (entry.starts_with("Xft.dpi:")) {
                        char* parsed = nullptr;
                        // The 8 skips "Xft.dpi:", and strtod passes over the blanks:
                        // "Xft.dpi:\t96" gives 96. When no number follows, parsed stays at the
                        // start and dpi is left as it was. A later matching line replaces an
                        // earlier one.
                        const double value = std::strtod(entry.c_str() + 8, &parsed);
                        if (parsed != entry.c_str() + 8) dpi = value;
                    }
                    line = end + 1;
                }
            }
        }
    }
    // The screen data belongs to the connection, so it is closed only after the last use of
    // screens.
    xcb_disconnect(connection);
    return dpi;
#else
    return std::nullopt;
#endif
}

std::optional<QPoint> ClientPosition(QWindow& window) {
#ifdef GYROVANT_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return std::nullopt;
    const xcb_window_t id = X11Window(window);
    const xcb_window_t root = RootWindow(connection, id);
    if (root == XCB_WINDOW_NONE) return std::nullopt;
    // Translates the window's own corner (0, 0) into root coordinates, which gives the place of
    // the client area without the frame, in X pixels.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (reply == nullptr) return std::nullopt;
    const QPoint at(reply->dst_x, reply->dst_y);
    std::free(reply);
    return at;
#else
    (void)window;
    return std::nullopt;
#endif
}

void AskClientSideFrame(QWindow& window) {
#ifdef GYROVANT_HAVE_WAYLAND
    // A window already recorded is not asked again, since xdg-decoration allows a toplevel only
    // one decoration object.
    if (!OnWayland() || Decorations().count(&window) != 0) return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // Without a toplevel nothing is recorded, so the call can be repeated once Qt has created one.
    void* toplevel =
        native != nullptr ? native->nativeResourceForWindow("xdg_toplevel", &window) : nullptr;
    wl_proxy* manager = toplevel != nullptr ? DecorationManager() : nullptr;
    if (manager == nullptr) return;
    // The nullptr stands in the argument list for the new object's id, which libwayland fills in;
    // the toplevel is the "o" argument.
    wl_proxy* decoration = wl_proxy_marshal_constructor(manager, ManagerGetToplevelDecoration,
                                                        &ToplevelDecorationInterface, nullptr,
                                                        static_cast<wl_proxy*>(toplevel));
    if (decoration == nullptr) return;
    wl_proxy_marshal(decoration, DecorationSetMode, ModeClientSide);
    Decorations()[&window] = decoration;
#else
    (void)window;
#endif
}

void ForgetClientSideFrame(QWindow& window) {
#ifdef GYROVANT_HAVE_WAYLAND
    const auto found = Decorations().find(&window);
    // Windows without a decoration are passed over, so this may be called for any window, and more
    // than once.
    if (found == Decorations().end()) return;
    // The request tells the compositor and needs a live proxy, so it comes before the proxy is
    // freed; the map entry goes last because it holds the pointer.
    wl_proxy_marshal(found->second, DecorationDestroy);
    wl_proxy_destroy(found->second);
    Decorations().erase(found);
#else
    (void)window;
#endif
}

void RouteBlockedKeysToModalDialog() {
    using TEvents = QWindowSystemInterfacePrivate;
    class TRouter : public QWindowSystemEventHandler {
    public:
        bool sendEvent(TEvents::WindowSystemEvent* event) override {
            QGuiApplicationPrivate* app = QGuiApplicationPrivate::instance();
            // While a popup is open the keys are left as they are, so that menus and drop-down
            // lists still get them.
            if (event->type == TEvents::Key && app != nullptr &&
                QApplication::activePopupWidget() == nullptr) {
                auto* key = static_cast<TEvents::KeyEvent*>(event);
                // An event without a window is judged by the focus window, the one that would
                // receive it.
                QWindow* target =
                    key->window != nullptr ? key->window.data() : QGuiApplication::focusWindow();
                QWindow* modal = nullptr;
                if (target != nullptr && app->isWindowBlocked(target, &modal) && modal != nullptr) {
                    key->window = modal;
                    // The flag marks an event that names no window; it must be cleared now that
                    // one is given, or Qt would look up the focus window instead.
                    key->flags &= ~TEvents::WindowSystemEvent::NullWindow;
                }
            }
            // Every event, redirected or not, goes on to Qt's normal handling.
            return QWindowSystemEventHandler::sendEvent(event);
        }
    };
    // Installed once for the program's life; Qt keeps the pointer.
    static TRouter* const router = [] {
        auto* made = new TRouter;
        TEvents::installWindowSystemEventHandler(made);
        return made;
    }();
    (void)router;
}

// Writes the empty title past Qt, whose own record of the title does not change; a title set
// through Qt afterwards replaces this one.
void ShowEmptyTitle(QWindow& window) {
    if (OnWayland()) {
#ifdef GYROVANT_HAVE_WAYLAND
        // xdg_toplevel.set_title with an empty string, on the toplevel Qt created.
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        void* toplevel =
            native != nullptr ? native->nativeResourceForWindow("xdg_toplevel", &window) : nullptr;
        // The request's index in the xdg_toplevel interface, after destroy and set_parent.
        constexpr std::uint32_t XdgToplevelSetTitle = 2;
        if (toplevel != nullptr) {
            wl_proxy_marshal(static_cast<wl_proxy*>(toplevel), XdgToplevelSetTitle, "");
        }
#endif
        return;
    }
#ifdef GYROVANT_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    const xcb_window_t id = X11Window(window);
    const xcb_atom_t netName = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    // Zero elements in replace mode leave the property present but empty, which is different from
    // deleting it.
    if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netName, utf8, 8, 0, "");
    // The older name property is emptied as well, for window managers that read it; its atoms are
    // predefined and need no check.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, "");
    xcb_flush(connection);
#endif
}

} // namespace gyrovant
