#include "settings/INIUnit.h"

#include "settings/Placement.h"

#include "lib/AnsiStringLib.h"
#include "platform/Form.h"
#include "platform/Services.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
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
// The raster picture's and the window system's limit on a side, in device pixels.
constexpr double MaxDeviceSide = 16384;

struct TSettingsStore {
    std::string ExecutableDir;
    std::string FileName;
    // The configuration folder the file goes in, created by the save when it is missing; empty
    // for a file beside the executable.
    std::string Folder;
    bool Open = false;
    // The lines as read, line ends and all. A file may hold millions of lines (16 MiB of line
    // ends), and a string for each would cost many times the file, so they stay in their text.
    std::string Text;
    std::size_t TextLines = 0;
    // Lines of the text written since, by index. Writing keeps a line's key, so finding a key
    // needs only the text.
    std::map<std::size_t, std::string> Changed;
    // Lines added after the text's.
    std::vector<std::string> Added;
    // The file began with a UTF-8 byte order mark, which is written back in front.
    bool ByteOrderMark = false;
    // Only the file's first MaxFileSize bytes were read: writing the lines back would lose the
    // rest, so the file is left as it is.
    bool ReadInPart = false;
};

TSettingsStore Store;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// CR LF, a lone LF and a lone CR each end a line; a last line without an end still counts.
// Every other byte, NUL included, belongs to its line. The end of the line that starts at pos:
// its first CR or LF, else the end of the text.
std::size_t LineEnd(std::string_view text, std::size_t pos) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string_view::npos ? text.size() : end;
}

// The start of the line after the one that ends at end.
std::size_t NextLine(std::string_view text, std::size_t end) {
    if (end == text.size()) return end;
    return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

// The number of lines that end before pos.
std::size_t LinesBefore(std::string_view text, std::size_t pos) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < pos; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

// Calls visit(line) for every line in order: the text's, the written ones in their place, then
// the added ones.
template <class TVisit> void ForEachLine(const TVisit& visit) {
    const std::string_view text = Store.Text;
    auto changed = Store.Changed.begin();
    std::size_t index = 0;
    for (std::size_t pos = 0; pos < text.size(); ++index) {
        const std::size_t end = LineEnd(text, pos);
        if (changed != Store.Changed.end() && changed->first == index) {
            visit(std::string_view(changed->second));
            ++changed;
        } else {
            visit(text.substr(pos, end - pos));
        }
        pos = NextLine(text, end);
    }
    for (const std::string& line : Store.Added)
        visit(std::string_view(line));
}

std::string_view KeyOf(std::string_view line) {
    return line.substr(0, line.find('\t'));
}

struct TKeyLine {
    std::size_t Index;
    std::string_view Line;
};

// The first line whose key is the given key. The text is searched for the key itself, which is
// far quicker than going through millions of lines one by one.
std::optional<TKeyLine> FindLine(const std::string& key) {
    const std::string_view text = Store.Text;
    // A key with a TAB or a line end is in no line of the text.
    const bool plain = key.find_first_of("\t\r\n") == std::string::npos;
    for (std::size_t pos = plain ? text.find(key) : std::string_view::npos; pos < text.size();
         pos = text.find(key, pos + 1)) {
        const bool lineStart =
            pos == 0 || text[pos - 1] == '\n' || (text[pos - 1] == '\r' && text[pos] != '\n');
        const std::size_t after = pos + key.size();
        if (!lineStart || (after < text.size() && text[after] != '\t' && text[after] != '\r' &&
                           text[after] != '\n'))
            continue;
        const std::size_t index = LinesBefore(text, pos);
        const auto changed = Store.Changed.find(index);
        if (changed != Store.Changed.end()) return TKeyLine{index, changed->second};
        return TKeyLine{index, text.substr(pos, LineEnd(text, pos) - pos)};
    }
    for (std::size_t i = 0; i < Store.Added.size(); ++i) {
        if (KeyOf(Store.Added[i]) == key) return TKeyLine{Store.TextLines + i, Store.Added[i]};
    }
    return std::nullopt;
}

// FindOrAddKey's line; nothing while the store is closed.
std::optional<TKeyLine> FindOrAddLine(const std::string& key) {
    if (!Store.Open) return std::nullopt;
    if (std::optional<TKeyLine> found = FindLine(key)) return found;
    Store.Added.push_back(key);
    return TKeyLine{Store.TextLines + Store.Added.size() - 1, Store.Added.back()};
}

void EmptyLines() {
    Store.Text = std::string();
    Store.TextLines = 0;
    Store.Changed.clear();
    Store.Added.clear();
    Store.ByteOrderMark = false;
    Store.ReadInPart = false;
}

// A save in place appends the new text as a pending record before it overwrites the old one:
//   PendingMagic <old length> ' ' <new length> ' ' <CRC-32 of the new text, 8 hex digits> LF
//   <new text>
// A record that ends the file complete and unchanged is the file's text; any other means the
// save was cut short, and the old text (the first <old length> bytes) still holds.
constexpr std::string_view PendingMagic = "\x01gyrovant-pending ";

std::uint32_t Crc32(std::string_view data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data)
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string PendingHeader(std::size_t oldLength, std::string_view text) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%zu %zu %08x\n", oldLength, text.size(),
                  static_cast<unsigned>(Crc32(text)));
    return std::string(PendingMagic) + numbers;
}

struct TPendingHeader {
    std::size_t OldLength = 0, NewLength = 0, Body = 0;
    std::uint32_t Crc = 0;
};

// The header whose magic starts at pos, when it is well formed.
std::optional<TPendingHeader> ParsePendingHeader(std::string_view text, std::size_t pos) {
    const std::size_t start = pos + PendingMagic.size();
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos || end - start > 60) return std::nullopt;
    const std::string fields(text.substr(start, end - start));
    TPendingHeader header;
    unsigned long long oldLength = 0, newLength = 0;
    unsigned crc = 0;
    int used = 0;
    if (std::sscanf(fields.c_str(), "%llu %llu %8x%n", &oldLength, &newLength, &crc, &used) != 3 ||
        static_cast<std::size_t>(used) != fields.size())
        return std::nullopt;
    header.OldLength = static_cast<std::size_t>(oldLength);
    header.NewLength = static_cast<std::size_t>(newLength);
    header.Crc = crc;
    header.Body = end + 1;
    return header;
}

// The text a file stands for: the new text of a complete pending record at its end, the old
// text of one cut short, else the file as it is. The last record written decides; the old text
// it names may itself end in an earlier one.
std::string_view SettledText(std::string_view text) {
    std::size_t pos = text.rfind(PendingMagic);
    while (pos != std::string_view::npos) {
        const std::optional<TPendingHeader> header = ParsePendingHeader(text, pos);
        if (header) {
            const std::string_view body = text.substr(header->Body);
            if (body.size() == header->NewLength && Crc32(body) == header->Crc) return body;
            if (header->OldLength <= pos) {
                text = text.substr(0, header->OldLength);
                pos = text.rfind(PendingMagic);
                continue;
            }
        }
        pos = pos == 0 ? std::string_view::npos : text.rfind(PendingMagic, pos - 1);
    }
    return text;
}

// A file's text as the lines: a pending save settled, a byte order mark set aside. The text is
// cut down where it lies, as it may be 16 MiB.
void LoadLines(std::string text) {
    const std::string_view settled = SettledText(text);
    const std::size_t offset = static_cast<std::size_t>(settled.data() - text.data());
    text.resize(offset + settled.size());
    text.erase(0, offset);
    EmptyLines();
    Store.ByteOrderMark = text.starts_with(ByteOrderMark);
    if (Store.ByteOrderMark) text.erase(0, ByteOrderMark.size());
    Store.Text = std::move(text);
    const std::string_view lines = Store.Text;
    for (std::size_t pos = 0; pos < lines.size(); pos = NextLine(lines, LineEnd(lines, pos)))
        ++Store.TextLines;
    Store.Open = true;
}

std::function<void(std::string_view)>& FaultHook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

void Step(std::string_view name) {
    if (FaultHook()) FaultHook()(name);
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

struct TFileText {
    std::string Text;
    // False when the file holds more than the MaxFileSize bytes read.
    bool Whole = true;
};

// The first MaxFileSize bytes of a regular file; nothing for anything else. The type is
// checked before opening, so a device is never opened, and again on the open file, so a
// FIFO swapped in meanwhile cannot block (the open does not wait for a writer).
std::optional<TFileText> ReadFileText(const std::string& fileName) {
    struct stat info = {};
    if (stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const TFileDescriptor file(
        open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    TFileText result;
    std::string& text = result.Text;
    text.resize(std::min(MaxFileSize, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0))));
    std::size_t done = 0;
    for (;;) {
        if (done == text.size()) {
            if (done == MaxFileSize) {
                // One byte more tells whether anything lies beyond the cap.
                char more = 0;
                ssize_t got = 0;
                do
                    got = read(file.Get(), &more, 1);
                while (got < 0 && errno == EINTR);
                result.Whole = got == 0;
                break;
            }
            // The file grew since fstat; read on up to the cap.
            text.resize(std::min(MaxFileSize, done + 65536));
        }
        const ssize_t got = read(file.Get(), text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return result;
}

// False with errno set when the text could not be written whole; a short write without an
// error (a full disk) counts as ENOSPC.
bool WriteAllAt(int fd, std::string_view text, off_t offset) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put =
            pwrite(fd, text.data() + done, text.size() - done, offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// The reason of the last failed call, for the one line a failed save writes.
std::string SystemError() {
    return std::strerror(errno);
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

// Rewrites an existing regular file in place; "" when done, else the reason. The old text
// stays valid until the new one is safely on disk: the new text goes first into a pending
// record at the end (see SettledText), and only then over the old text, which is cut to
// length at the end. The room for all of it is reserved first, so a full disk or a size
// limit leaves the old text whole.
std::string WriteInPlace(const std::string& target, const struct stat& expected,
                         const std::string& text) {
    const TFileDescriptor file(
        open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info = {};
    if (!file.Valid() || fstat(file.Get(), &info) != 0) return SystemError();
    if (!S_ISREG(info.st_mode) || info.st_dev != expected.st_dev || info.st_ino != expected.st_ino)
        return "the file was replaced meanwhile";
    const int fd = file.Get();
    const off_t oldSize = info.st_size;
    const off_t newSize = static_cast<off_t>(text.size());
    // Beyond both texts, so that writing the new one over the old cannot touch it.
    const off_t recordAt = std::max(oldSize, newSize);
    const std::string header = PendingHeader(static_cast<std::size_t>(oldSize), text);
    const off_t end = recordAt + static_cast<off_t>(header.size() + text.size());
    // Gives back whatever was added, so the file is the old text exactly.
    const auto undo = [&] {
        const int error = errno;
        (void)!ftruncate(fd, oldSize);
        errno = error;
        return SystemError();
    };
    Step("reserve");
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, oldSize, end - oldSize) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return undo();
    Step("append");
    if (!WriteAllAt(fd, header, recordAt) ||
        !WriteAllAt(fd, text, recordAt + static_cast<off_t>(header.size())))
        return undo();
    Step("sync record");
    if (fsync(fd) != 0) return undo();
    // From here on the file reads as the new text.
    Step("overwrite");
    if (!WriteAllAt(fd, text, 0)) return SystemError();
    Step("truncate");
    if (ftruncate(fd, newSize) != 0) return SystemError();
    Step("sync");
    if (fsync(fd) != 0) return SystemError();
    return {};
}

struct TReplaceResult {
    // "" when replaced, else the reason.
    std::string Error;
    // The file cannot be replaced, but may be written in place: no temporary could be made
    // beside it (a folder that takes no new files), or the temporary could not be given the
    // file's owner and group (a file of another user in the player's folder).
    bool InPlace = false;
};

// Writes the text to a new file beside the target and renames it over the target, so the
// file is either the old one or the complete new one. A replaced file keeps its owner, group
// and mode (root saving a player's file must not take it over); where it could not, it is
// not replaced.
TReplaceResult ReplaceFile(const std::string& target, const struct stat* existing,
                           const std::string& text) {
    const TPathParts parts = SplitPath(target);
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::mt19937 random(entropy());
    std::string temporary;
    int fd = -1;
    Step("create temporary");
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string suffix(TemporarySuffixLength, 'x');
        for (char& c : suffix)
            c = Letters[random() % (sizeof Letters - 1)];
        temporary = parts.Dir + "/" + TemporaryPrefix(parts.Base) + suffix;
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  existing != nullptr ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return {SystemError(), true};
    const TFileDescriptor file(fd);
    flock(fd, LOCK_EX);
    bool written = true;
    if (existing != nullptr) {
        // Changing the owner clears set-id bits, so the mode comes after.
        if ((existing->st_uid != geteuid() || existing->st_gid != getegid()) &&
            fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            const std::string error = SystemError();
            unlink(temporary.c_str());
            return {error, true};
        }
        written = fchmod(fd, existing->st_mode & 07777) == 0;
    }
    if (written) Step("write temporary");
    written = written && WriteAllAt(fd, text, 0);
    if (written) Step("sync temporary");
    written = written && fsync(fd) == 0;
    if (written) Step("rename");
    written = written && rename(temporary.c_str(), target.c_str()) == 0;
    if (!written) {
        const std::string error = SystemError();
        unlink(temporary.c_str());
        return {error};
    }
    return {};
}

// Creates the folder and whatever is missing above it; "" when it is there, else the reason.
// The path is used as the bytes it is: a home folder's name need not be UTF-8.
std::string MakeFolders(const std::string& path) {
    struct stat info = {};
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? "" : std::strerror(ENOTDIR);
    if (errno != ENOENT) return SystemError();
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string error = MakeFolders(path.substr(0, slash));
        if (!error.empty()) return error;
    }
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return SystemError();
    return {};
}

// Writes the settings file; "" when done, else the reason. Nothing that is not a regular
// file is ever replaced.
std::string WriteSettingsFile(const std::string& fileName, const std::string& text) {
    std::string target = fileName;
    struct stat info = {};
    const bool exists = lstat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return SystemError();
    if (exists && S_ISLNK(info.st_mode)) {
        // Written through to the link's target, which must be a regular file; a dangling
        // link is not followed to create a file somewhere else.
        char* resolved = realpath(fileName.c_str(), nullptr);
        if (resolved == nullptr) return "the link leads nowhere: " + SystemError();
        target = resolved;
        std::free(resolved);
        if (lstat(target.c_str(), &info) != 0) return SystemError();
    }
    if (exists && !S_ISREG(info.st_mode)) return "not a regular file";
    // A file that nobody may write stays as it is, although its folder would let it be
    // replaced; the mode decides, since root may write whatever the mode says.
    if (exists && (info.st_mode & 0222) == 0) return "the file is read-only";
    if (exists && access(target.c_str(), W_OK) != 0) return SystemError();

    const TPathParts parts = SplitPath(target);
    RemoveStaleTemporaries(parts);
    // Replacing a file with several names would part it from the others.
    if (exists && info.st_nlink > 1) return WriteInPlace(target, info, text);
    const TReplaceResult result = ReplaceFile(target, exists ? &info : nullptr, text);
    if (result.InPlace && exists) return WriteInPlace(target, info, text);
    return result.Error;
}

struct TPlacementKeys {
    std::string Left, Top, Width, Height;
};

TPlacementKeys PlacementKeys(const TForm& window) {
    const std::string prefix = "Win" + window.Name();
    return {prefix + "Left", prefix + "Top", prefix + "Width", prefix + "Height"};
}

} // namespace

void InitSettings() {
    InitSettings(ExecutableDir());
}

void InitSettings(const std::string& executableDir) {
    Store.ExecutableDir = executableDir;
    Store.Open = true;
    EmptyLines();
    const std::string dir = SettingsDir(executableDir);
    if (dir.empty()) {
        std::fprintf(stderr,
                     "gyrovant: no home folder, and %s cannot be written: settings will not be "
                     "saved\n",
                     executableDir.c_str());
        Store.FileName.clear();
        return;
    }
    OpenSettings(dir + DefaultTitle(ExecutableName()));
    if (dir != executableDir) Store.Folder = dir.substr(0, dir.size() - 1);
}

namespace {

// An absolute path that names a folder, else nothing.
std::string AbsoluteFolder(const char* path) {
    if (path == nullptr || path[0] != '/') return {};
    struct stat info = {};
    if (stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return path;
}

} // namespace

std::string SettingsDir(const std::string& executableDir) {
    if (InstalledDataDir(executableDir).empty()) return executableDir;
    // A relative XDG_CONFIG_HOME is invalid and ignored: it would depend on the current folder,
    // which the About box's links change.
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else if (const std::string home = AbsoluteFolder(std::getenv("HOME")); !home.empty()) {
        config = home + "/.config";
    }
    if (config.empty()) {
        // No home to keep it in: beside the executable if that may be written.
        return access(executableDir.c_str(), W_OK) == 0 ? executableDir : std::string();
    }
    while (config.size() > 1 && config.back() == '/')
        config.pop_back();
    return config + "/gyrovant/";
}

void FinalizeSettings() {
    CloseSettings();
    Store.Open = false;
    EmptyLines();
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
    Store.Folder.clear();
    const std::size_t slash = Store.FileName.find_last_of('/');
    if (slash == std::string::npos) Store.FileName = Store.ExecutableDir + Store.FileName;
    const std::size_t namePart = Store.FileName.find_last_of('/') + 1;
    if (Store.FileName.find('.', namePart) == std::string::npos) Store.FileName += ".ini";

    Store.Open = true;
    EmptyLines();
    std::optional<TFileText> file = ReadFileText(Store.FileName);
    if (!file) return false;
    LoadLines(std::move(file->Text));
    Store.ReadInPart = !file->Whole;
    return true;
}

void SaveSettings() {
    if (Store.FileName.empty() || !Store.Open) return;
    std::string error;
    if (Store.ReadInPart)
        error = "it is larger than 16 MiB and was read only in part, so it is kept";
    else if (!Store.Folder.empty())
        error = MakeFolders(Store.Folder);
    if (error.empty()) error = WriteSettingsFile(Store.FileName, SettingsText());
    // One line, not a dialog: the game goes on (or ends) as it would.
    if (!error.empty())
        std::fprintf(stderr, "gyrovant: settings not saved to %s: %s\n", Store.FileName.c_str(),
                     error.c_str());
}

void CloseSettings() {
    SaveSettings();
    Store.FileName.clear();
    Store.Folder.clear();
}

const std::string& SettingsFileName() {
    return Store.FileName;
}

std::function<void(std::string_view step)>& SaveFaultHook() {
    return FaultHook();
}

void LoadSettingsText(const std::string& text) {
    LoadLines(text);
}

std::string SettingsText() {
    std::string text;
    if (!Store.Open) return text;
    // Reading takes one mark off the front, so a first line that begins with those bytes
    // needs one in front of it to come back whole.
    bool mark = Store.ByteOrderMark;
    std::size_t size = 0;
    ForEachLine([&](std::string_view line) {
        if (size == 0 && line.starts_with(ByteOrderMark)) mark = true;
        size += line.size() + 2;
    });
    // Sized once: the text of 16 MiB of line ends is twice that.
    text.reserve(size + (mark ? ByteOrderMark.size() : 0));
    if (mark) text = ByteOrderMark;
    ForEachLine([&text](std::string_view line) { text.append(line).append("\r\n"); });
    return text;
}

int FindOrAddKey(const std::string& key) {
    const std::optional<TKeyLine> found = FindOrAddLine(key);
    return found ? static_cast<int>(found->Index) : -1;
}

std::string ReadString(const std::string& key) {
    const std::optional<TKeyLine> found = FindOrAddLine(key);
    if (!found) return {};
    const std::size_t tab = found->Line.find('\t');
    if (tab == std::string_view::npos) return {};
    return std::string(found->Line.substr(tab + 1, MaxValueLength));
}

void WriteString(const std::string& key, const std::string& value) {
    const std::optional<TKeyLine> found = FindOrAddLine(key);
    if (!found) return;
    std::string line = key + '\t' + value;
    if (found->Index < Store.TextLines)
        Store.Changed[found->Index] = std::move(line);
    else
        Store.Added[found->Index - Store.TextLines] = std::move(line);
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
    const TSize current{window.Width(), window.Height()};
    TStoredPlacement stored;
    stored.Left = ReadInteger(keys.Left, window.Left());
    stored.Top = ReadInteger(keys.Top, window.Top());
    const TBorderStyle style = window.BorderStyle();
    const bool sizeable = style == TBorderStyle::bsSizeable || style == TBorderStyle::bsSizeToolWin;
    if (sizeable) {
        stored.Width = ReadInteger(keys.Width, current.cx);
        stored.Height = ReadInteger(keys.Height, current.cy);
    }
    TScreenLayout screens{DesktopSize(), MonitorWorkAreas()};
    // The raster picture's limit is in device pixels.
    screens.MaxSide = static_cast<int>(MaxDeviceSide / std::max(window.PixelRatio(), 1.0));
    const TRect rect = RestoredRect(stored, current, sizeable, screens);
    if (sizeable) {
        window.SetWidth(rect.Width());
        window.SetHeight(rect.Height());
    }
    // Where the platform does not let programs place windows, only the size is applied.
    if (CanPlaceWindows()) {
        window.SetLeft(rect.Left);
        window.SetTop(rect.Top);
    }
}

void SaveWindowPlacement(TForm& window) {
    SaveWindowPlacement(WindowPlacement(window));
}

TWindowPlacement WindowPlacement(const TForm& window) {
    TWindowPlacement placement;
    placement.Name = window.Name();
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
