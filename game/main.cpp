// Start-up and shut-down order: the settings are loaded before the application object
// exists and written only after every window has been destroyed. The desktop's ways of
// ending the program (a signal, the end of the session) take the same way out.
#include "dialogs/AboutUnit.h"
#include "dialogs/SetupUnit.h"
#include "game/CommandLine.h"
#include "game/MainUnit.h"
#include "game/WheelIcon.h"
#include "platform/Form.h"
#include "platform/QuitSignals.h"

#include "BuildInfo.h"
#include "settings/INIUnit.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>

#include <cstdlib>
#include <memory>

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
    InitSettings();
    std::atexit(SaveOnAbruptExit);
    int result = 0;
    {
        QApplication app(argc, argv);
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
        mainForm->show();
        result = QApplication::exec();
        RunningMainForm = nullptr;

        mainForm.reset();
        SetupForm = nullptr;
        setupForm.reset();
        AboutForm = nullptr;
        aboutForm.reset();
    }
    FinalizeSettings();
    return result;
}
