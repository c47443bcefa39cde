#include "platform/Form.h"

#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <string>

namespace gyrovant {
namespace {

// Types a key at the window through the window system's queue, as a platform does (QTest goes
// round it).
void Type(QWindow* window, Qt::Key key, const QString& text) {
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
    QWindowSystemInterface::flushWindowSystemEvents();
}

// A form that notes every key it is typed.
class TKeyForm : public TForm {
public:
    std::string Keys;

protected:
    void FormKeyPress(char& key) override {
        Keys += key;
        if (key == 27) Close();
    }
};

// A compositor gives the keyboard to whichever window the player clicks, modal dialog or not:
// keys for the window a dialog blocks go to the dialog, never to the blocked window.
TEST(FormTest, KeysForAWindowThatAModalDialogBlocksReachTheDialog) {
    TKeyForm main;
    TForm::SetMainForm(&main);
    main.show();
    ASSERT_NE(main.windowHandle(), nullptr);
    TKeyForm dialog;
    dialog.SetBorderStyle(TBorderStyle::bsSingle);
    dialog.SetClientSize(100, 80);

    // Typed at the main window.
    QTimer::singleShot(0, [&] {
        Type(main.windowHandle(), Qt::Key_A, "a");
        Type(main.windowHandle(), Qt::Key_Escape, "\x1b");
    });
    // Escape, typed at the main window, ends the dialog's modal run.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&dialog] { dialog.Close(); });
    watchdog.start(5000);
    dialog.ShowModal();
    EXPECT_TRUE(watchdog.isActive()) << "the dialog never got Escape";
    EXPECT_EQ(dialog.Keys, "a\x1b");
    EXPECT_EQ(main.Keys, "");

    // Without a dialog the keys are the main window's own.
    Type(main.windowHandle(), Qt::Key_B, "b");
    EXPECT_EQ(main.Keys, "b");
    TForm::SetMainForm(nullptr);
}

} // namespace
} // namespace gyrovant
