#include "platform/QuitSignals.h"

#include "platform/Form.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace gyrovant {

namespace {

int Pipe[2] = {-1, -1};
struct sigaction Previous[4];

void WriteSignalNumber(int signal) {
    const int savedErrno = errno;
    const char number = static_cast<char>(signal);
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    (void)!write(Pipe[1], &number, 1);
    errno = savedErrno;
}

} // namespace

const int TQuitSignals::Signals[4] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

TQuitSignals::TQuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), FOnSignal(std::move(onSignal)) {
    if (pipe2(Pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    FNotifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TQuitSignals::PipeReadable);
    struct sigaction action = {};
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 4; ++i)
        sigaction(Signals[i], &action, &Previous[i]);
}

TQuitSignals::~TQuitSignals() {
    if (FNotifier == nullptr) return;
    for (int i = 0; i < 4; ++i)
        sigaction(Signals[i], &Previous[i], nullptr);
    delete FNotifier;
    close(Pipe[0]);
    close(Pipe[1]);
    Pipe[0] = Pipe[1] = -1;
}

void TQuitSignals::PipeReadable() {
    char numbers[64];
    int last = 0;
    ssize_t got;
    while ((got = read(Pipe[0], numbers, sizeof numbers)) > 0)
        last = numbers[got - 1];
    if (last != 0 && FOnSignal) FOnSignal(last);
}

TEndWithMainWindow::TEndWithMainWindow(TForm& mainWindow) : QObject(&mainWindow) {
    mainWindow.installEventFilter(this);
}

bool TEndWithMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == parent()) {
        FEnded = true;
        // Ends every loop running, modal runs included; with none running yet, main sees
        // Ended. (Asked outside any loop, Qt would end the first loop started later at once.)
        if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    }
    return false;
}

void CloseMainWindow(TForm& mainWindow) {
    bool modalRunning = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TForm*>(widget);
        if (form == nullptr || form == &mainWindow || !form->IsModal()) continue;
        modalRunning = true;
        if (form->isVisible()) form->Close();
    }
    if (!modalRunning) {
        mainWindow.Close();
        return;
    }
    // The modal loops end as the calls return; try again from the loop outside them.
    QPointer<TForm> window(&mainWindow);
    QTimer::singleShot(10, &mainWindow, [window] {
        if (window) CloseMainWindow(*window);
    });
}

} // namespace gyrovant
