#include "platform/Services.h"

#include "platform/ClickPlayer.h"

#include "BuildInfo.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <system_error>
#include <type_traits>

#ifdef GYROVANT_HAVE_CANBERRA
#include <canberra.h>
#include <dlfcn.h>
#endif

namespace gyrovant {

namespace {

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToLocal(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Silent unless asked for (QT_LOGGING_RULES="gyrovant.sound.debug=true"): which file each
// click resolves to, so an installation can be checked.
Q_LOGGING_CATEGORY(SoundLog, "gyrovant.sound", QtWarningMsg)

// The program's folder under share/ and in the standard data locations.
constexpr const char* DataFolderName = "gyrovant";

// The monitors of the desktop the windows open on. A second X screen is another desktop,
// which no window of the game can be moved to.
QList<QScreen*> DesktopScreens() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->virtualSiblings() : QGuiApplication::screens();
}

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

#ifdef GYROVANT_HAVE_CANBERRA
// The sound library's entry points, loaded on the player's thread at the first click: the
// library and the audio libraries it pulls in cost start-up time and memory a game that is
// never spun does not need. Never unloaded: it runs threads of its own.
struct TCanberra {
    decltype(&ca_context_create) Create = nullptr;
    decltype(&ca_context_open) Open = nullptr;
    decltype(&ca_context_destroy) Destroy = nullptr;
    decltype(&ca_context_cache) Cache = nullptr;
    decltype(&ca_context_play) Play = nullptr;
    decltype(&ca_context_cancel) Cancel = nullptr;
    decltype(&ca_context_change_props) ChangeProps = nullptr;

    // Null when the library or one of its functions is missing.
    static const TCanberra* Load() {
        static const TCanberra* const loaded = []() -> const TCanberra* {
            static TCanberra api;
            void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) return nullptr;
            auto symbol = [library](auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    dlsym(library, name));
                return function != nullptr;
            };
            const bool complete =
                symbol(api.Create, "ca_context_create") && symbol(api.Open, "ca_context_open") &&
                symbol(api.Destroy, "ca_context_destroy") &&
                symbol(api.Cache, "ca_context_cache") && symbol(api.Play, "ca_context_play") &&
                symbol(api.Cancel, "ca_context_cancel") &&
                symbol(api.ChangeProps, "ca_context_change_props");
            return complete ? &api : nullptr;
        }();
        return loaded;
    }
};

// One connection to the sound server for the whole run, opened on the player's thread at the
// first click. The click is uploaded to the server's sample cache under an event id and played
// by that id; every click shares one play id, so cancelling it cuts off the ones before.
class TCanberraOutput : public TSoundOutput {
public:
    ~TCanberraOutput() override {
        if (FContext != nullptr) FApi->Destroy(FContext);
    }

    bool Load(const std::string& path) override {
        if (FContext == nullptr && !FFailed) Open();
        if (FContext == nullptr) return false;
        FPath = path;
        // A server without a sample cache still plays the file itself, below; any other
        // failure is the file's (empty, not a sound, too large).
        const int cached = FApi->Cache(FContext, CA_PROP_EVENT_ID, EventId, CA_PROP_MEDIA_FILENAME,
                                       FPath.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL, "permanent",
                                       static_cast<const char*>(nullptr));
        return cached == CA_SUCCESS || cached == CA_ERROR_NOTSUPPORTED;
    }

    bool Play() override {
        return FApi->Play(FContext, PlayId, CA_PROP_EVENT_ID, EventId, CA_PROP_MEDIA_FILENAME,
                          FPath.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL, "permanent",
                          static_cast<const char*>(nullptr)) == CA_SUCCESS;
    }

    void Cancel() override { FApi->Cancel(FContext, PlayId); }

private:
    void Open() {
        FApi = TCanberra::Load();
        ca_context* context = nullptr;
        if (FApi == nullptr || FApi->Create(&context) != CA_SUCCESS || context == nullptr) {
            FFailed = true;
            return;
        }
        // The click is uploaded once and played from the server's cache, so the 64 MiB of
        // shared memory the sound server's client library maps by default would carry
        // nothing; under a file-size or address-space limit it would fail with a message.
        FApi->ChangeProps(context, "context.force.disable.shm", "true",
                          static_cast<const char*>(nullptr));
        // Without a server there is no sound for the rest of the run, and no retry cost.
        if (FApi->Open(context) != CA_SUCCESS) {
            FApi->Destroy(context);
            FFailed = true;
            return;
        }
        FContext = context;
    }

    static constexpr std::uint32_t PlayId = 1;
    static constexpr const char* EventId = "gyrovant-click";
    const TCanberra* FApi = nullptr;
    ca_context* FContext = nullptr;
    bool FFailed = false;
    std::string FPath;
};
#endif

#ifdef GYROVANT_HAVE_CANBERRA
TClickPlayer& ClickPlayer() {
    static TClickPlayer player([] { return std::make_unique<TCanberraOutput>(); },
                               [](const std::string& fileName) {
                                   const std::string path = ResolveSoundFile(fileName);
                                   qCDebug(SoundLog, "%s: %s", fileName.c_str(),
                                           path.empty() ? "not found" : path.c_str());
                                   return path;
                               });
    return player;
}
#endif

} // namespace

std::string ResolveSoundFile(const std::string& fileName) {
    return ResolveSoundFile(fileName, ExecutableDir());
}

std::string ResolveSoundFile(const std::string& fileName, const std::string& executableDir) {
    if (fileName.empty()) return {};
    const std::filesystem::path name(fileName);
    if (name.is_absolute()) return IsFile(name) ? fileName : std::string();
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) folders.push_back(here);
    if (!executableDir.empty()) {
        folders.emplace_back(executableDir);
        folders.push_back(std::filesystem::path(executableDir) / ".." / "share" / DataFolderName);
    }
    for (const std::filesystem::path& folder : folders) {
        if (IsFile(folder / name)) return (folder / name).lexically_normal().string();
    }
    const QString standard = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                    QLatin1String(DataFolderName) +
                                                        QLatin1Char('/') + FromLocal(fileName));
    return standard.isEmpty() ? std::string() : ToLocal(standard);
}

std::string InstalledDataDir(const std::string& executableDir) {
    const std::filesystem::path dir = std::filesystem::path(executableDir).lexically_normal();
    // "/usr/games/" normalises to "/usr/games/": the folder's name is the last non-empty part.
    const std::filesystem::path folder = dir.has_filename() ? dir : dir.parent_path();
    if (folder.filename() != "games") return {};
    const std::filesystem::path data = folder.parent_path() / "share" / DataFolderName;
    std::error_code error;
    if (!std::filesystem::is_directory(data, error)) return {};
    return data.string() + '/';
}

std::string DocumentUrl(const std::string& target) {
    const QString text = FromLocal(target).trimmed();
    if (text.isEmpty()) return {};
    QUrl url;
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        url = QUrl(QLatin1String("mailto:") + text.mid(7), QUrl::TolerantMode);
    } else if (QFileInfo::exists(text)) {
        url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    } else {
        url = QUrl::fromUserInput(text);
    }
    return url.isValid() ? url.toString(QUrl::FullyEncoded).toStdString() : std::string();
}

namespace {

// Qt reports on standard error that it found no application to open a document or
// address with. The caller then lets the user choose one, so while the desktop is asked
// those reports are dropped; every other message passes on.
QtMessageHandler PreviousMessageHandler = nullptr;

void DropOpenerReports(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    static const char* const reports[] = {
        "Unable to detect a web browser",
        "Unable to detect a launcher",
        "Launch failed",
        "This plugin does not support QPlatformServices::",
    };
    if (type == QtWarningMsg) {
        for (const char* report : reports) {
            if (message.startsWith(QLatin1String(report))) return;
        }
    }
    if (PreviousMessageHandler != nullptr) PreviousMessageHandler(type, context, message);
}

class TQuietOpener {
public:
    TQuietOpener() { PreviousMessageHandler = qInstallMessageHandler(DropOpenerReports); }
    ~TQuietOpener() { qInstallMessageHandler(PreviousMessageHandler); }
    TQuietOpener(const TQuietOpener&) = delete;
    TQuietOpener& operator=(const TQuietOpener&) = delete;
};

// The program's own services.
class TQtServices final : public TServices {
public:
    void PlaySound(const std::string& fileName) override {
#ifdef GYROVANT_HAVE_CANBERRA
        ClickPlayer().Play(fileName);
#endif
    }

    void PrepareSound(const std::string& fileName) override {
#ifdef GYROVANT_HAVE_CANBERRA
        ClickPlayer().Prepare(fileName);
#else
        (void)fileName;
#endif
    }

    bool OpenDocument(const std::string& target) override {
        const std::string url = DocumentUrl(target);
        if (url.empty() || qGuiApp == nullptr) return false;
        TQuietOpener quiet;
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    }

    bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingDir) override {
        if (program.empty()) return false;
        QStringList arguments;
        for (const std::string& arg : args) {
            arguments << FromLocal(arg);
        }
        return QProcess::startDetached(FromLocal(program), arguments, FromLocal(workingDir));
    }

    bool SetCurrentDir(const std::string& dir) override {
        return !dir.empty() && QDir::setCurrent(FromLocal(dir));
    }

    TSize DesktopSize() override {
        if (qGuiApp == nullptr) return {};
        QRect desktop;
        for (const QScreen* screen : DesktopScreens()) {
            desktop |= screen->geometry();
        }
        return {desktop.width(), desktop.height()};
    }

    TSize PrimaryScreenSize() override {
        const QScreen* screen = qGuiApp != nullptr ? QGuiApplication::primaryScreen() : nullptr;
        if (screen == nullptr) return {};
        return {screen->geometry().width(), screen->geometry().height()};
    }

    int MonitorCount() override {
        return qGuiApp != nullptr ? static_cast<int>(DesktopScreens().size()) : 0;
    }

    std::vector<TRect> MonitorWorkAreas() override {
        std::vector<TRect> areas;
        if (qGuiApp == nullptr) return areas;
        for (const QScreen* screen : DesktopScreens()) {
            const QRect area = screen->availableGeometry();
            if (!area.isEmpty())
                areas.push_back({area.left(), area.top(), area.left() + area.width(),
                                 area.top() + area.height()});
        }
        return areas;
    }

    TPoint CursorPos() override {
        if (qGuiApp == nullptr) return {};
        const QPoint pos = QCursor::pos();
        return {pos.x(), pos.y()};
    }

    void Beep() override {
        if (qApp != nullptr) QApplication::beep();
    }
};

TServices* CurrentServices = nullptr;

TServices& Services() {
    return CurrentServices != nullptr ? *CurrentServices : QtServices();
}

} // namespace

TServices& QtServices() {
    static TQtServices services;
    return services;
}

void SetServices(TServices* services) {
    CurrentServices = services;
}

void PlaySoundAsync(const std::string& fileName) {
    Services().PlaySound(fileName);
}

void PrepareSound(const std::string& fileName) {
    Services().PrepareSound(fileName);
}

bool OpenDocument(const std::string& target) {
    return Services().OpenDocument(target);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir) {
    return Services().StartProgram(program, args, workingDir);
}

bool SetCurrentDir(const std::string& dir) {
    return Services().SetCurrentDir(dir);
}

TSize DesktopSize() {
    return Services().DesktopSize();
}

TSize PrimaryScreenSize() {
    return Services().PrimaryScreenSize();
}

int MonitorCount() {
    return Services().MonitorCount();
}

std::vector<TRect> MonitorWorkAreas() {
    return Services().MonitorWorkAreas();
}

TPoint CursorPos() {
    return Services().CursorPos();
}

void Beep() {
    Services().Beep();
}

std::string CurrentDir() {
    return ToLocal(QDir::currentPath());
}

bool CanPlaceWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::string ExecutablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !path.empty()) return path.string();
    return QCoreApplication::instance() != nullptr
               ? ToLocal(QCoreApplication::applicationFilePath())
               : std::string();
}

std::string ExecutableDir() {
    const std::filesystem::path path(ExecutablePath());
    if (!path.has_parent_path()) return {};
    std::string dir = path.parent_path().string();
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string ExecutableName() {
    return std::filesystem::path(ExecutablePath()).filename().string();
}

namespace {

std::optional<std::vector<std::string>>& OwnArguments() {
    static std::optional<std::vector<std::string>> arguments;
    return arguments;
}

} // namespace

void SetCommandLineArguments(std::vector<std::string> arguments) {
    OwnArguments() = std::move(arguments);
}

std::vector<std::string> CommandLineArguments() {
    if (OwnArguments()) return *OwnArguments();
    std::vector<std::string> result;
    if (QCoreApplication::instance() == nullptr) return result;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        result.push_back(ToLocal(arguments[i]));
    }
    return result;
}

TVersion ExecutableVersion() {
    return {BuildInfo::VersionMajor, BuildInfo::VersionMinor, BuildInfo::VersionPatch,
            BuildInfo::VersionTweak};
}

} // namespace gyrovant
