#pragma once
// Small desktop-bound services the dialogs share: the program's version text, a vertical
// gradient, placing a window at the mouse cursor and opening documents or addresses with
// the desktop, falling back to a chooser of applications.

#include "platform/Canvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gyrovant {

class TForm;

// The running program's version as "a.b.c.d".
std::string GetFileVersionText();

// c1 + ((c2 - c1) * position + range / 2) / range with truncating division, as a byte;
// c1 when range <= 0.
std::uint8_t BlendChannel(int position, int range, std::uint8_t c1, std::uint8_t c2);

// Fills rect from color1 at the top to color2 at the bottom, one fill per colour step.
void GradientFill(TCanvas& canvas, const TRect& rect, TColor color1, TColor color2);

// Moves the window's top-left corner to the cursor, kept inside the desktop's width and
// above the bottom 32 pixels of the primary screen.
void PlaceFormAtCursor(TForm& window);

// Opens a file or address with the desktop's default application; when that fails, lets
// the user choose an application (OpenWithDialog). A relative path is taken against the
// current directory; a target without a scheme that names no existing file or folder and
// begins with a host name ("www.example.org", "example.org/?donate") is a web address.
// Leaves the current directory at "/".
bool ShellOpen(TForm* window, const std::string& target);
// Lets the user choose an application and starts it for the path as its desktop entry's
// command line says (DesktopExecArguments), never through a shell. Leaves the current
// directory at "/".
bool OpenWithDialog(TForm* window, const std::string& path);

// An installed application as its desktop entry describes it.
struct TDesktopApplication {
    std::string Name;
    std::string Exec; // its command line, with the entry's string escapes undone
    friend bool operator==(const TDesktopApplication&, const TDesktopApplication&) = default;
};

// The argument list (program first) that a desktop entry's command line runs for a
// document: quoting undone, "%f", "%F", "%u" and "%U" replaced by the document, "%%" by
// "%", other field codes dropped; the document is added at the end when no field code asks
// for it. Empty when the line names no program.
std::vector<std::string> DesktopExecArguments(const std::string& exec, const std::string& document);

// The applications of the desktop entries in $XDG_DATA_HOME/applications (default
// ~/.local/share/applications) and each of $XDG_DATA_DIRS/applications (default
// /usr/local/share:/usr/share), sorted by name. An entry found earlier in that order hides
// one of the same file name found later; hidden and non-application entries are left out.
std::vector<TDesktopApplication> DesktopApplications();

// Asks the user to pick one of the applications; the index chosen, or -1 when cancelled.
using TApplicationChooser = std::function<int(TForm* owner, const std::string& path,
                                              const std::vector<TDesktopApplication>& apps)>;

// The chooser OpenWithDialog uses; empty means the platform's modal dialog
// (ChooseApplicationDialog). Tests replace it.
TApplicationChooser& ApplicationChooser();

} // namespace gyrovant
