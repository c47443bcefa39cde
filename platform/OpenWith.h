#pragma once
// What the desktop offers for opening a document with a program the user picks: the desktop
// entries of the installed applications, and a modal list to pick one from.

#include <string>
#include <vector>

namespace gyrovant {

class TForm;

// One desktop entry's main group, its values' string escapes undone.
struct TDesktopEntry {
    bool IsApplication = false;
    bool Hidden = false; // Hidden or NoDisplay
    std::string Name;
    std::string Exec;
};

// The entries in $XDG_DATA_HOME/applications (default ~/.local/share/applications) and each
// of $XDG_DATA_DIRS/applications (default /usr/local/share:/usr/share), subfolders included,
// in that order. An entry found earlier hides one of the same id found later (its path below
// the folder, "/" read as "-").
std::vector<TDesktopEntry> ReadDesktopEntries();

// Asks the user to pick one of the names for opening the path; the index chosen, or -1 when
// cancelled or when there is none to pick.
int ChooseApplicationDialog(TForm* owner, const std::string& path,
                            const std::vector<std::string>& names);

} // namespace gyrovant
