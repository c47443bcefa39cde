#pragma once
// The desktop ends a program by signals: SIGTERM at logout or shut-down, SIGHUP when its
// terminal goes away, SIGINT and SIGQUIT from the keyboard. Their default action kills the
// process at once, losing what the run would save; here they become a call on the event
// loop, where the program can end in its usual order.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace gyrovant {

class TForm;

class TQuitSignals : public QObject {
public:
    // The handlers only write the signal's number to a pipe; the call comes from the event
    // loop, once per burst of signals. One instance at a time.
    explicit TQuitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    // Puts back the handlers that were there before.
    ~TQuitSignals() override;

    static const int Signals[4];

private:
    void PipeReadable();

    std::function<void(int)> FOnSignal;
    QSocketNotifier* FNotifier = nullptr;
};

// Closing the main window ends the program, whatever state the windows are in. Qt quits only
// when a visible window closes, and only from within its event loop: a main window closed
// while hidden, or before the event loop has started (from the start-up dialog's modal run),
// would leave the program running with no window, deaf to every key and signal. Ended tells
// main not to start the event loop at all.
class TEndWithMainWindow : public QObject {
public:
    explicit TEndWithMainWindow(TForm& mainWindow);
    bool Ended() const { return FEnded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FEnded = false;
};

// Closes the main window as its "Quit" does. Forms in a modal run (a dialog, the message box)
// are closed first; the main window follows once every modal run has ended, so the code
// after each ShowModal finishes before the program does.
void CloseMainWindow(TForm& mainWindow);

} // namespace gyrovant
