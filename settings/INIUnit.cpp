#include "settings/INIUnit.h"

#include "lib/AnsiStringLib.h"
#include "platform/Form.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gyrovant {

namespace {

constexpr std::size_t MaxValueLength = 9999;
// No real settings file comes near this; a link to /dev/zero or a huge file must not fill
// memory, so only this much is read.
constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;
// A window whose left or top edge is this close to the desktop's far edge is moved back.
constexpr int EdgeMargin = 32;
// The smallest restored size: a damaged file must not leave a window too small to find.
constexpr int MinRestoredSize = 100;

struct TSettingsStore {
    std::string ExecutableDir;
    std::string FileName;
    // Absent while the store is closed.
    std::optional<std::vector<std::string>> Lines;
};

TSettingsStore Store;

// CR LF, a lone LF and a lone CR each end a line; a last line without an end still counts;
// a NUL ends the text.
std::vector<std::string> SplitLines(const std::string& data) {
    std::vector<std::string> lines;
    const char* text = data.data();
    const std::size_t size = std::min(data.size(), data.find('\0'));
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < size) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(text + start, i - start);
        ++i;
        if (c == '\r' && i < size && text[i] == '\n') ++i;
        start = i;
    }
    if (start < size) lines.emplace_back(text + start, size - start);
    return lines;
}

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) : FFd(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor() {
        if (FFd >= 0) close(FFd);
    }
    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }

private:
    int FFd;
};

// The first MaxFileSize bytes of a regular file; nothing for anything else. The type is
// checked before opening, so a device is never opened, and again on the open file, so a
// FIFO swapped in meanwhile cannot block (the open does not wait for a writer).
std::optional<std::string> ReadFileText(const std::string& fileName) {
    struct stat info = {};
    if (stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const TFileDescriptor file(
        open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string text;
    text.resize(std::min(MaxFileSize, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0))));
    std::size_t done = 0;
    for (;;) {
        if (done == text.size()) {
            // The file grew since fstat; read on up to the cap.
            if (done == MaxFileSize) break;
            text.resize(std::min(MaxFileSize, done + 65536));
        }
        const ssize_t got = read(file.Get(), text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

bool WriteAllAt(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put =
            pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

struct TPathParts {
    std::string Dir, Base;
};

TPathParts SplitPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Temporaries are ".<file name>.tmp-" and six letters or digits, beside the file.
constexpr std::size_t TemporarySuffixLength = 6;

std::string TemporaryPrefix(const std::string& base) {
    return "." + base + ".tmp-";
}

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + TemporarySuffixLength || !name.starts_with(prefix))
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A save killed between writing its temporary and renaming it leaves the temporary behind.
// Ours are regular files of our user that nobody holds locked (a save locks its own until
// the rename), so one still being written by another instance is left alone.
void RemoveStaleTemporaries(const TPathParts& parts) {
    const std::string prefix = TemporaryPrefix(parts.Base);
    DIR* dir = opendir(parts.Dir.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name, prefix)) continue;
        const TFileDescriptor file(
            openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info = {};
        if (!file.Valid() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid() || flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        unlinkat(dirfd(dir), name.c_str(), 0);
    }
    closedir(dir);
}

// Rewrites an existing regular file in place. The room for the new text is reserved first,
// so a full disk or a size limit leaves the old text whole.
bool WriteInPlace(const std::string& target, const struct stat& expected, const std::string& text) {
    const TFileDescriptor file(
        open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info = {};
    if (!file.Valid() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_dev != expected.st_dev || info.st_ino != expected.st_ino)
        return false;
    const off_t size = static_cast<off_t>(text.size());
    if (size > info.st_size && posix_fallocate(file.Get(), 0, size) != 0) {
        // Part of the room may have been taken before the failure.
        (void)!ftruncate(file.Get(), info.st_size);
        return false;
    }
    return WriteAllAt(file.Get(), text) && ftruncate(file.Get(), size) == 0 &&
           fsync(file.Get()) == 0;
}

enum class TReplaceResult { Replaced, Failed, NoTemporary };

// Writes the text to a new file beside the target and renames it over the target, so the
// file is either the old one or the complete new one. A replaced file keeps its owner, group
// and mode (root saving a player's file must not take it over).
TReplaceResult ReplaceFile(const std::string& target, const struct stat* existing,
                           const std::string& text) {
    const TPathParts parts = SplitPath(target);
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::mt19937 random(entropy());
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string suffix(TemporarySuffixLength, 'x');
        for (char& c : suffix)
            c = Letters[random() % (sizeof Letters - 1)];
        temporary = parts.Dir + "/" + TemporaryPrefix(parts.Base) + suffix;
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  existing != nullptr ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return TReplaceResult::NoTemporary;
    const TFileDescriptor file(fd);
    flock(fd, LOCK_EX);
    bool written = true;
    if (existing != nullptr) {
        // Changing the owner clears set-id bits, so the mode comes after.
        if (existing->st_uid != geteuid() || existing->st_gid != getegid())
            (void)!fchown(fd, existing->st_uid, existing->st_gid);
        written = fchmod(fd, existing->st_mode & 07777) == 0;
    }
    written = written && WriteAllAt(fd, text) && fsync(fd) == 0 &&
              rename(temporary.c_str(), target.c_str()) == 0;
    if (!written) {
        unlink(temporary.c_str());
        return TReplaceResult::Failed;
    }
    return TReplaceResult::Replaced;
}

// Writes the settings file; nothing that is not a regular file is ever replaced.
void WriteSettingsFile(const std::string& fileName, const std::string& text) {
    std::string target = fileName;
    struct stat info = {};
    bool exists = lstat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return;
    if (exists && S_ISLNK(info.st_mode)) {
        // Written through to the link's target, which must be a regular file; a dangling
        // link is not followed to create a file somewhere else.
        char* resolved = realpath(fileName.c_str(), nullptr);
        if (resolved == nullptr) return;
        target = resolved;
        std::free(resolved);
        if (lstat(target.c_str(), &info) != 0) return;
    }
    if (exists && !S_ISREG(info.st_mode)) return;
    // A read-only file stays as it is, although its folder would let it be replaced.
    if (exists && access(target.c_str(), W_OK) != 0) return;

    const TPathParts parts = SplitPath(target);
    RemoveStaleTemporaries(parts);
    // Replacing a file with several names would part it from the others.
    if (exists && info.st_nlink > 1) {
        WriteInPlace(target, info, text);
        return;
    }
    const TReplaceResult result = ReplaceFile(target, exists ? &info : nullptr, text);
    // A folder that takes no new files may still hold a writable settings file.
    if (result == TReplaceResult::NoTemporary && exists) WriteInPlace(target, info, text);
}

struct TPlacementKeys {
    std::string Left, Top, Width, Height;
};

TPlacementKeys PlacementKeys(const TForm& window) {
    const std::string prefix = "Win" + window.objectName().toStdString();
    return {prefix + "Left", prefix + "Top", prefix + "Width", prefix + "Height"};
}

// A stored outer size as it is restored: none (0 or less) keeps the current size, and any
// other is kept between the minimum and the desktop's extent, so a damaged file can neither
// hide the window nor make it larger than any screen.
int RestoredSize(std::int32_t stored, int current, int desktop) {
    if (stored <= 0) return current;
    int size = std::max<int>(stored, MinRestoredSize);
    if (desktop > 0) size = std::min(size, std::max(desktop, MinRestoredSize));
    return size;
}

} // namespace

void InitSettings() {
    InitSettings(ExecutableDir());
}

void InitSettings(const std::string& executableDir) {
    Store.ExecutableDir = executableDir;
    Store.Lines.emplace();
    OpenSettings(SettingsDir(executableDir) + DefaultTitle(ExecutableName()));
}

std::string SettingsDir(const std::string& executableDir) {
    if (InstalledDataDir(executableDir).empty()) return executableDir;
    // The folder AppConfigLocation names for this program; taken from the generic location
    // because the store opens before the application has a name.
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/gyrovant";
    QDir().mkpath(dir);
    return QFile::encodeName(dir).toStdString() + '/';
}

void FinalizeSettings() {
    CloseSettings();
    Store.Lines.reset();
    Store.ExecutableDir.clear();
}

std::string DefaultTitle(const std::string& exeFileName) {
    std::string title = exeFileName.substr(exeFileName.find_last_of('/') + 1);
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = LowerCaseChar(title[i]);
    return title;
}

bool OpenSettings(const std::string& name) {
    Store.FileName = name;
    const std::size_t slash = Store.FileName.find_last_of('/');
    if (slash == std::string::npos) Store.FileName = Store.ExecutableDir + Store.FileName;
    const std::size_t namePart = Store.FileName.find_last_of('/') + 1;
    if (Store.FileName.find('.', namePart) == std::string::npos) Store.FileName += ".ini";

    Store.Lines.emplace();
    std::optional<std::string> text = ReadFileText(Store.FileName);
    if (!text) return false;
    *Store.Lines = SplitLines(*text);
    return true;
}

void SaveSettings() {
    if (Store.FileName.empty() || !Store.Lines) return;
    WriteSettingsFile(Store.FileName, SettingsText());
}

void CloseSettings() {
    SaveSettings();
    Store.FileName.clear();
}

const std::string& SettingsFileName() {
    return Store.FileName;
}

void LoadSettingsText(const std::string& text) {
    Store.Lines = SplitLines(text);
}

std::string SettingsText() {
    std::string text;
    if (!Store.Lines) return text;
    for (const std::string& line : *Store.Lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

int FindOrAddKey(const std::string& key) {
    if (!Store.Lines) return -1;
    std::vector<std::string>& lines = *Store.Lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (TabField(lines[i], 0) == key) return static_cast<int>(i);
    }
    lines.push_back(key);
    return static_cast<int>(lines.size() - 1);
}

std::string ReadString(const std::string& key) {
    const int index = FindOrAddKey(key);
    if (index < 0) return {};
    const std::string& line = (*Store.Lines)[static_cast<std::size_t>(index)];
    const int tab = PosCharFrom(1, '\t', line);
    if (tab == 0) return {};
    return line.substr(static_cast<std::size_t>(tab), MaxValueLength);
}

void WriteString(const std::string& key, const std::string& value) {
    const int index = FindOrAddKey(key);
    if (index < 0) return;
    (*Store.Lines)[static_cast<std::size_t>(index)] = key + '\t' + value;
}

std::int32_t ReadInteger(const std::string& key, std::int32_t defaultValue) {
    const std::string text = ReadString(key);
    if (text.empty()) return defaultValue;
    return TextToInt(text);
}

void WriteInteger(const std::string& key, std::int32_t value) {
    WriteString(key, IntToText(value));
}

void RestoreWindowPlacement(TForm& window) {
    const TPlacementKeys keys = PlacementKeys(window);
    const TSize desktop = DesktopSize();
    // Where the platform does not let programs place windows, the keys are still read in
    // their order but only the size is applied.
    const bool canPlace = CanPlaceWindows();

    const std::int32_t left = ReadInteger(keys.Left, window.Left());
    if (canPlace) {
        window.SetLeft(left);
        if (std::int64_t{left} + EdgeMargin >= desktop.cx) window.SetLeft(0);
    }
    const std::int32_t top = ReadInteger(keys.Top, window.Top());
    if (canPlace) {
        window.SetTop(top);
        if (std::int64_t{top} + EdgeMargin >= desktop.cy) window.SetTop(0);
    }
    const TBorderStyle style = window.BorderStyle();
    if (style == TBorderStyle::bsSizeable || style == TBorderStyle::bsSizeToolWin) {
        window.SetWidth(
            RestoredSize(ReadInteger(keys.Width, window.Width()), window.Width(), desktop.cx));
        window.SetHeight(
            RestoredSize(ReadInteger(keys.Height, window.Height()), window.Height(), desktop.cy));
    }
}

void SaveWindowPlacement(TForm& window) {
    SaveWindowPlacement(WindowPlacement(window));
}

TWindowPlacement WindowPlacement(const TForm& window) {
    TWindowPlacement placement;
    placement.Name = window.objectName().toStdString();
    placement.Left = window.Left();
    placement.Top = window.Top();
    placement.Width = window.Width();
    placement.Height = window.Height();
    placement.State = window.WindowState();
    placement.Positioned = CanPlaceWindows();
    return placement;
}

void SaveWindowPlacement(const TWindowPlacement& placement) {
    if (placement.State == TWindowState::wsMinimized ||
        placement.State == TWindowState::wsMaximized)
        return;
    const std::string prefix = "Win" + placement.Name;
    if (placement.Positioned) {
        WriteInteger(prefix + "Left", placement.Left);
        WriteInteger(prefix + "Top", placement.Top);
    } else {
        // The platform reports no real position: keep the stored one, in its place.
        FindOrAddKey(prefix + "Left");
        FindOrAddKey(prefix + "Top");
    }
    WriteInteger(prefix + "Width", placement.Width);
    WriteInteger(prefix + "Height", placement.Height);
}

} // namespace gyrovant
