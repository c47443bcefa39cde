#include "platform/QuitSignals.h"

#include "platform/Form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace gyrovant {
namespace {

// Runs the event loop until the condition holds or five seconds have passed.
template <typename TCondition> bool ProcessEventsUntil(TCondition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

void MarkHandler(int) {}

TEST(QuitSignalsTest, EachSignalReachesTheEventLoopAndTheOldHandlersComeBack) {
    struct sigaction mark = {};
    mark.sa_handler = MarkHandler;
    for (int signal : TQuitSignals::Signals)
        ASSERT_EQ(sigaction(signal, &mark, nullptr), 0);
    {
        std::vector<int> received;
        TQuitSignals quitSignals([&received](int signal) { received.push_back(signal); });
        for (int signal : TQuitSignals::Signals) {
            received.clear();
            ASSERT_EQ(raise(signal), 0);
            EXPECT_TRUE(ProcessEventsUntil([&] { return !received.empty(); })) << signal;
            EXPECT_EQ(received, std::vector<int>{signal});
        }
    }
    for (int signal : TQuitSignals::Signals) {
        struct sigaction now = {};
        ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, &MarkHandler) << signal;
        std::signal(signal, SIG_DFL);
    }
}

// A signal that comes while a dialog runs modally closes the dialog first; the main window
// closes only after the dialog's ShowModal has returned.
TEST(QuitSignalsTest, ModalFormsCloseBeforeTheMainWindow) {
    TForm mainWindow;
    mainWindow.show();
    TForm dialog;
    TQuitSignals quitSignals([&mainWindow](int) { CloseMainWindow(mainWindow); });
    QTimer::singleShot(0, [] { raise(SIGTERM); });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(mainWindow.isVisible()) << "closed while the dialog's run had not ended";
    EXPECT_TRUE(ProcessEventsUntil([&] { return !mainWindow.isVisible(); }));
}

// Closing the main window ends the program whatever state it is in: hidden, and before the
// event loop has started. Qt alone would go on running with no window.
TEST(QuitSignalsTest, ClosingTheMainWindowEndsTheProgramFromAnyState) {
    TForm mainWindow;
    const auto* ending = new TEndWithMainWindow(mainWindow);
    mainWindow.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return mainWindow.isVisible(); }));
    mainWindow.hide();
    TQuitSignals quitSignals([&mainWindow](int) { CloseMainWindow(mainWindow); });
    QTimer::singleShot(0, [] { raise(SIGTERM); });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << "SIGTERM did not end the loop";
    EXPECT_TRUE(ending->Ended());

    // Before the loop: the program knows not to start it.
    TForm fresh;
    const auto* freshEnding = new TEndWithMainWindow(fresh);
    fresh.Close();
    EXPECT_TRUE(freshEnding->Ended());
    // And no later loop was told to end before it begins.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(3); });
    EXPECT_EQ(loop.exec(), 3);
}

} // namespace
} // namespace gyrovant
