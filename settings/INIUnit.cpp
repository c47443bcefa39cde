#include "settings/INIUnit.h"

#include "lib/AnsiStringLib.h"
#include "platform/Form.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <optional>
#include <vector>

namespace gyrovant {

namespace {

constexpr std::size_t MaxValueLength = 9999;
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

QString ToPath(const std::string& name) {
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// CR LF, a lone LF and a lone CR each end a line; a last line without an end still counts;
// a NUL ends the text.
std::vector<std::string> SplitLines(const QByteArray& data) {
    std::vector<std::string> lines;
    const char* text = data.constData();
    std::size_t size = static_cast<std::size_t>(data.size());
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\0') {
            size = i;
            break;
        }
    }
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

bool LoadLines(const std::string& fileName, std::vector<std::string>& lines) {
    QFile file(ToPath(fileName));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;
    lines = SplitLines(data);
    return true;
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
    OpenSettings(DefaultTitle(ExecutableName()));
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
        title[i] = LowerAscii(title[i]);
    return title;
}

bool OpenSettings(const std::string& name) {
    Store.FileName = name;
    const std::size_t slash = Store.FileName.find_last_of('/');
    if (slash == std::string::npos) Store.FileName = Store.ExecutableDir + Store.FileName;
    const std::size_t namePart = Store.FileName.find_last_of('/') + 1;
    if (Store.FileName.find('.', namePart) == std::string::npos) Store.FileName += ".ini";

    Store.Lines.emplace();
    if (!QFileInfo::exists(ToPath(Store.FileName))) return false;
    std::vector<std::string> lines;
    if (!LoadLines(Store.FileName, lines)) return false;
    *Store.Lines = std::move(lines);
    return true;
}

void SaveSettings() {
    if (Store.FileName.empty() || !Store.Lines) return;
    // The new text goes to a file beside the old one, which is replaced only once the new
    // one is complete: a full disk or a crash never leaves a damaged settings file.
    QByteArray text;
    for (const std::string& line : *Store.Lines) {
        text.append(line.data(), static_cast<qsizetype>(line.size()));
        text.append("\r\n", 2);
    }
    QSaveFile file(ToPath(Store.FileName));
    if (!file.open(QIODevice::WriteOnly)) return;
    // A short write (disk full, size limit) sets no error that commit() would see, neither
    // in the direct write of a large text nor in the flush of a small one: check both here.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

void CloseSettings() {
    SaveSettings();
    Store.FileName.clear();
}

const std::string& SettingsFileName() {
    return Store.FileName;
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
    const TWindowState state = window.WindowState();
    if (state == TWindowState::wsMinimized || state == TWindowState::wsMaximized) return;
    const TPlacementKeys keys = PlacementKeys(window);
    if (CanPlaceWindows()) {
        WriteInteger(keys.Left, window.Left());
        WriteInteger(keys.Top, window.Top());
    } else {
        // The platform reports no real position: keep the stored one, in its place.
        FindOrAddKey(keys.Left);
        FindOrAddKey(keys.Top);
    }
    WriteInteger(keys.Width, window.Width());
    WriteInteger(keys.Height, window.Height());
}

} // namespace gyrovant
