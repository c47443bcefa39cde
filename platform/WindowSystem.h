#pragma once
// The conversation with the window system that Qt does not hold for us: the hints a window
// manager reads before it frames a window, the frame it announces, and an empty title.

#include <QMargins>
#include <QPoint>

#include <optional>

class QWindow;

namespace gyrovant {

bool OnWayland();

// What a fixed-size window asks the window manager for: always a caption bar and the right
// to be moved; a close box and the system menu only where the design has them. Window
// managers that add buttons of their own choosing (openbox) still may.
void AskFixedFrame(QWindow& window, bool closeBox);

// The frame the window manager will put around the window, asked before the window is
// mapped; empty where no window manager answers within a short wait.
QMargins AnnouncedFrame(QWindow& window);

// The frame the window manager says it draws around the window: on X11 its
// _NET_FRAME_EXTENTS, none while it has said nothing; nothing where Qt alone knows.
std::optional<QMargins> FrameExtents(QWindow& window);

// The font resolution the X display's resources give (Xft.dpi), read before the toolkit
// starts; nothing without the resource, or where the toolkit is not going to use X.
std::optional<double> DisplayFontDpi();

// Where the X server has the window's client area, on the screen; nothing where a client
// cannot know (Wayland). A window manager that refuses a move need not tell the client.
std::optional<QPoint> ClientPosition(QWindow& window);

// Asks a Wayland compositor that would draw its own caption around the window (KWin, sway) to
// leave the frame to the window, which draws it itself. Call once the window is shown; forget
// the request before the window is hidden or destroyed, as the protocol requires.
void AskClientSideFrame(QWindow& window);
void ForgetClientSideFrame(QWindow& window);

// Keys that the window system gives a window which a modal dialog blocks go to that dialog:
// a Wayland compositor does not know the dialog is modal, and gives the keyboard to any window
// the player clicks. Call before a modal dialog is first shown.
void RouteBlockedKeysToModalDialog();

// Qt hands the window system the application's name for an empty title, which a window
// manager then shows; this one reaches it empty.
void ShowEmptyTitle(QWindow& window);

} // namespace gyrovant
