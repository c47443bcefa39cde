#pragma once
// Desktop services, each one small function. The ones that reach outside the program go
// through one seam, TServices: the Qt services serve unless SetServices put others in their
// place. Nothing else in the program talks to the sound system, the desktop opener, QScreen
// or QCursor directly.

#include "platform/Canvas.h"

#include <string>
#include <vector>

namespace gyrovant {

class TServices {
public:
    TServices() = default;
    TServices(const TServices&) = delete;
    TServices& operator=(const TServices&) = delete;
    virtual ~TServices() = default;

    virtual void PlaySound(const std::string& fileName) = 0;
    virtual void PrepareSound(const std::string& fileName) = 0;
    virtual bool OpenDocument(const std::string& target) = 0;
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& workingDir) = 0;
    virtual bool SetCurrentDir(const std::string& dir) = 0;
    virtual TSize DesktopSize() = 0;
    virtual TSize PrimaryScreenSize() = 0;
    virtual int MonitorCount() = 0;
    virtual std::vector<TRect> MonitorWorkAreas() = 0;
    virtual TPoint CursorPos() = 0;
    virtual void Beep() = 0;
};

// The real services: Qt's desktop, screens and cursor, and the sound library.
TServices& QtServices();
// Puts other services in force (tests set theirs once); nullptr puts the Qt ones back.
void SetServices(TServices* services);

// Plays a sound file asynchronously; a new sound cuts off one still playing. A relative
// name is looked up in the current directory first, then beside the executable, then in
// "../share/gyrovant/" relative to the executable (an installed or relocated tree), then
// under "gyrovant/" in the standard data locations. A missing file, library or audio
// server is silent.
void PlaySoundAsync(const std::string& fileName);
// Gets the sound ready in the background (connection, loading) so the first PlaySoundAsync of
// it is not held up; returns at once.
void PrepareSound(const std::string& fileName);
// The absolute path PlaySoundAsync plays for a name, or "" when there is no such file; the
// second form looks beside the given executable directory instead of the running one.
std::string ResolveSoundFile(const std::string& fileName);
std::string ResolveSoundFile(const std::string& fileName, const std::string& executableDir);

// The data folder of an installed copy, ending with '/': the executable sits in a folder
// named "games" and "../share/gyrovant/" next to that folder exists. Empty for a portable
// copy (a build tree or a copied folder).
std::string InstalledDataDir(const std::string& executableDir);

// Opens a document or address with the desktop's default application.
bool OpenDocument(const std::string& target);
// The address OpenDocument hands to the desktop: "mailto:" for a "MailTo:" target (any
// case), a file address for an existing file or folder, else the target read as a web
// address; "" when it makes none.
std::string DocumentUrl(const std::string& target);
// Starts a program with an argument list (never through a shell); false when it cannot start.
bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir);

bool SetCurrentDir(const std::string& dir);
std::string CurrentDir();

// The whole virtual desktop spanning all monitors, and the primary screen, in pixels.
TSize DesktopSize();
TSize PrimaryScreenSize();
int MonitorCount();
// The part of each monitor that windows may use (less docks and panels), in desktop pixels.
std::vector<TRect> MonitorWorkAreas();
TPoint CursorPos();
void Beep();

// Whether top-level windows can be placed by the program (false on Wayland).
bool CanPlaceWindows();

// The running executable: full path, directory ending with '/', file name, arguments
// after the program's own path. The arguments are those set by SetCommandLineArguments (the
// program's start gives Qt none of them); without that, the application object's, and an
// empty list before it exists.
std::string ExecutablePath();
std::string ExecutableDir();
std::string ExecutableName();
std::vector<std::string> CommandLineArguments();
void SetCommandLineArguments(std::vector<std::string> arguments);

// The build's four-part version a.b.c.d.
struct TVersion {
    int Major = 0, Minor = 0, Release = 0, Build = 0;
};
TVersion ExecutableVersion();

} // namespace gyrovant
