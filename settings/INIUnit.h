#pragma once
// The settings store: one file of key TAB value lines, loaded once at start-up, read and
// changed in memory while the program runs, and written back once at the end. Lines keep
// their file order; lines that are not key/value pairs are carried along untouched.
// A missing or broken file leaves every read on its default; a save that fails writes one
// line on standard error naming the file and the reason, and the game goes on.

#include "platform/Form.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gyrovant {

// Start-up: records the executable directory (the running executable's unless given; it
// must end with '/'), starts with no lines and opens the file named after the executable
// in SettingsDir. Without a folder for it the store stays open without a file (nothing is
// saved) and one line on standard error says so.
void InitSettings();
void InitSettings(const std::string& executableDir);
// The folder of the settings file, ending with '/', settled once at start-up. A portable
// copy (a build tree or a copied folder) keeps it beside the executable. An installed copy
// (InstalledDataDir) may not write there, so it keeps it in the player's configuration
// folder, $XDG_CONFIG_HOME/gyrovant/ or $HOME/.config/gyrovant/, which the save creates when
// it is missing; a relative XDG_CONFIG_HOME is ignored, and a HOME that is not an absolute
// path to a folder is none. With neither, beside the executable if that folder may be
// written, else "". The variables are taken as the bytes they hold, UTF-8 or not.
std::string SettingsDir(const std::string& executableDir);
// Shut-down, after every window is gone: saves the file, then closes the store. A closed
// store reads empty text and ignores writes.
void FinalizeSettings();

// The executable's file name without directory, cut at its first '.', every character
// after the first in lower case: "MyGame.EXE" gives "Mygame".
std::string DefaultTitle(const std::string& exeFileName);

// Settles the file name (executable directory in front when the name has none, ".ini"
// appended when the name has no extension) and loads the file; true when a file was read.
// Only a regular file is read, and only its first 16 MiB; anything else in its place (a
// FIFO, a device, a directory) reads as no file. A file larger than that is played with
// what was read and never written: saving it would lose the rest. A UTF-8 byte order mark
// at the start is not part of the first line; it is written back.
bool OpenSettings(const std::string& name);
// Replaces the file with all lines, CR LF after each. The file always holds either the old
// or the new settings, whenever the save stops: the old file is replaced only by a complete
// new one. A file with several hard links, in a folder that cannot take the new file beside
// it, or whose owner or group a new file could not keep (another user's file in the player's
// folder) is rewritten in place, so that an interrupted save still reads as the old text.
// A link to a regular file is written through to its target; nothing that is not a regular
// file (a directory, a device, a link to either) is ever replaced, nor a file whose mode
// lets nobody write it (root included). A replaced file keeps its owner and mode.
void SaveSettings();
void CloseSettings();
// The full name of the settings file; empty while the store is closed or has no file.
const std::string& SettingsFileName();
// Called with a name before each step of a save that changes the disk; tests stop the
// process there to see what an interrupted save leaves.
std::function<void(std::string_view step)>& SaveFaultHook();

// The lines in memory from a settings file's text, split as a loaded file is (CR LF, LF or
// CR end a line; any other byte, NUL included, belongs to its line); opens the store without
// a file when it is closed.
void LoadSettingsText(const std::string& text);
// The text SaveSettings writes: every line followed by CR LF; empty while the store is closed.
std::string SettingsText();

// 0-based index of the first line whose key is the given key; a line holding just the key
// is appended when there is none. -1 while the store is closed.
int FindOrAddKey(const std::string& key);
// The key's value, at most 9999 characters; empty when the key has none.
std::string ReadString(const std::string& key);
void WriteString(const std::string& key, const std::string& value);
// The value's leading integer (0 when it has none); the default only for an empty value.
std::int32_t ReadInteger(const std::string& key, std::int32_t defaultValue);
void WriteInteger(const std::string& key, std::int32_t value);

// Window placement under "Win" + object name + "Left" / "Top" / "Width" / "Height", the
// outer frame in screen pixels. Restoring reads the keys in that order, each with the
// window's current value as its default, and applies where RestoredRect puts the window;
// only sizeable windows read and take a size. Saving does nothing while the window is
// minimised or maximised.
void RestoreWindowPlacement(TForm& window);
void SaveWindowPlacement(TForm& window);

// A window's placement as SaveWindowPlacement stores it. Taken while the window can still be
// asked, it can be stored when it no longer can (the display connection is gone).
struct TWindowPlacement {
    std::string Name;
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    TWindowState State = TWindowState::wsNormal;
    // False where the platform reports no real position: the stored one is kept.
    bool Positioned = true;
};
TWindowPlacement WindowPlacement(const TForm& window);
void SaveWindowPlacement(const TWindowPlacement& placement);

} // namespace gyrovant
