// Start-up and shut-down order: the settings are loaded before the application object
// exists and written only after every window has been destroyed. The desktop's ways of
// ending the program (a signal, the end of the session) take the same way out.
#include "dialogs/AboutUnit.h"
#include "dialogs/SetupUnit.h"
#include "game/CommandLine.h"
#include "game/MainUnit.h"
#include "game/WheelIcon.h"
#include "platform/Form.h"
#include "platform/ProcessLimits.h"
#include "platform/QuitSignals.h"
#include "platform/Services.h"
#include "platform/SessionBus.h"
#include "platform/WindowSystem.h"
#include "settings/INIUnit.h"

#include "BuildInfo.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The main window while the event loop runs.
gyrovant::TMainForm* RunningMainForm = nullptr;

// When the display connection breaks, Qt ends the process with exit() from inside the event
// loop: no window is destroyed, so nothing would be saved. The settings and the placement
// last seen still reach the file, without asking the lost display anything.
void SaveOnAbruptExit() {
    if (RunningMainForm == nullptr) return;
    RunningMainForm->SaveLastKnownState();
    gyrovant::SaveSettings();
}

// What the player is told when the platform cannot start: the display that could not be
// opened, as the platform Qt was going to use names it.
std::string NoDisplayMessage() {
    const std::string platforms = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    const std::string platform = platforms.substr(0, platforms.find(';'));
    if (platform.starts_with("wayland")) {
        const std::string display =
            qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0").toStdString();
        return "cannot open the Wayland display \"" + display + "\"";
    }
    if (!platform.empty() && platform != "xcb")
        return "cannot start the display platform \"" + platform + "\"";
    if (!qEnvironmentVariableIsSet("DISPLAY")) return "cannot open a display: DISPLAY is not set";
    return "cannot open display \"" + qEnvironmentVariable("DISPLAY").toStdString() + "\"";
}

// Qt goes on when it cannot start a thread (under an address-space limit), and then waits for
// ever for what the thread was to do: connect to D-Bus, convert a share of an image. The game
// ends instead, with one line, saving what the run has changed.
void EndIfNoThread(const QString& message) {
    static const QLatin1String failure("QThread::start: Thread creation error");
    if (!message.startsWith(failure)) return;
    QString reason = message.mid(failure.size()).trimmed();
    if (reason.startsWith('(') && reason.endsWith(')')) reason = reason.mid(1, reason.size() - 2);
    std::fprintf(stderr, "gyrovant: cannot start a thread: %s\n", qPrintable(reason));
    std::fflush(stderr);
    // The save runs at exit, on the interface thread only.
    if (qApp == nullptr || QThread::currentThread() == qApp->thread()) std::exit(1);
    std::_Exit(1);
}

QtMessageHandler QtMessages = nullptr;

void GameMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    EndIfNoThread(message);
    if (QtMessages != nullptr) QtMessages(type, context, message);
}

// While the application object starts, Qt's messages are held back: a platform that cannot
// start reports itself in several lines and then aborts, which would leave a core file and
// advice to reinstall. Instead the program says in one line which display it could not open
// and ends with 1. Once started, the messages held back go out as usual.
class TStartUpMessages {
public:
    TStartUpMessages() { FPrevious = qInstallMessageHandler(Handle); }
    ~TStartUpMessages() {
        qInstallMessageHandler(FPrevious);
        for (const THeld& held : FHeld)
            qt_message_output(held.Type, QMessageLogContext(nullptr, 0, nullptr, held.Category),
                              held.Message);
    }
    TStartUpMessages(const TStartUpMessages&) = delete;
    TStartUpMessages& operator=(const TStartUpMessages&) = delete;

private:
    struct THeld {
        QtMsgType Type;
        const char* Category; // Qt's categories are names that live as long as the program
        QString Message;
    };
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        EndIfNoThread(message);
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "gyrovant: %s\n", NoDisplayMessage().c_str());
            std::fflush(stderr);
            _exit(1);
        }
        FHeld.push_back({type, context.category, message});
    }
    static inline QtMessageHandler FPrevious = nullptr;
    static inline std::vector<THeld> FHeld;
};

// The program's icon at the sizes a desktop asks for.
QIcon WheelIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(gyrovant::WheelIconImage(size)));
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    using namespace gyrovant;
    AnswerInfoSwitches(argc, argv);
    if (!FitProcessLimits()) {
        std::fprintf(stderr,
                     "gyrovant: the address-space limit (ulimit -v) is below the %lu MiB "
                     "the game needs to start\n",
                     MinAddressSpaceMiB);
        return 1;
    }
    // Qt's own options (-title, -geometry, -style, -reverse, -platform ...) are not the
    // player's: the application object sees only the program's name, and the arguments are
    // the program's alone. Qt's environment variables still reach it, but for a scale factor
    // no window could be shown at.
    IgnoreBadScaleFactors(DisplayFontDpi());
    AvoidSilentBuses();
    SetCommandLineArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argv[0], nullptr};
    InitSettings();
    std::atexit(SaveOnAbruptExit);
    QtMessages = qInstallMessageHandler(GameMessages);
    int result = 0;
    {
        std::optional<TStartUpMessages> startUp(std::in_place);
        QApplication app(qtArgc, qtArgv);
        startUp.reset();
        QApplication::setApplicationName("Gyrovant");
        // Docks and compositors match the window to the desktop entry and its icon.
        QGuiApplication::setDesktopFileName(BuildInfo::AppId);
        InstallFontSubstitutions();
        // Drawing the icon at six sizes costs more than a window: it comes once the event loop
        // runs, so the New Game dialog shows first and takes the icon a moment later.
        QTimer::singleShot(0, [] { QApplication::setWindowIcon(WheelIcon()); });

        auto mainForm = std::make_unique<TMainForm>();
        auto setupForm = std::make_unique<TSetupForm>(mainForm->Model().Settings);
        SetupForm = setupForm.get();
        auto aboutForm = std::make_unique<TAboutForm>();
        AboutForm = aboutForm.get();

        // A signal closes the program as "Quit" does; the end of the session saves at once,
        // since the session manager may end the program without closing its windows.
        const TQuitSignals quitSignals([&mainForm](int) {
            if (mainForm) CloseMainWindow(*mainForm);
        });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, [&mainForm](QSessionManager&) {
            if (!mainForm) return;
            mainForm->SaveState();
            SaveSettings();
        });

        RunningMainForm = mainForm.get();
        const auto* ending = new TEndWithMainWindow(*mainForm);
        // Showing runs the start-up dialog, which can end the game before the loop starts.
        mainForm->show();
        if (!ending->Ended()) result = QApplication::exec();
        RunningMainForm = nullptr;

        mainForm.reset();
        SetupForm = nullptr;
        setupForm.reset();
        AboutForm = nullptr;
        aboutForm.reset();
        // Every window is gone. Qt 6.4's Wayland connection can wait for ever at its end for
        // an event from the compositor that never comes: the settings are written first, and
        // under Wayland nothing of Qt's teardown is left for the player to wait on.
        FinalizeSettings();
        if (OnWayland()) {
            std::fflush(nullptr);
            std::_Exit(result);
        }
    }
    return result;
}
