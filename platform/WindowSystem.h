#pragma once
// The conversation with the window system that Qt does not hold for us: the hints a window
// manager reads before it frames a window, the frame it announces, and an empty title.

#include <QMargins>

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

// Qt hands the window system the application's name for an empty title, which a window
// manager then shows; this one reaches it empty.
void ShowEmptyTitle(QWindow& window);

} // namespace gyrovant
