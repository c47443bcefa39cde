#pragma once
// The main window: shows the wheel, turns typed characters into spins, runs the 50 ms
// game timer and offers the pop-up menu.

#include "game/ClockRandom.h"
#include "model/WheelModel.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "settings/INIUnit.h"

#include <QImage>

#include <string>

class QAction;
class QMenu;

namespace gyrovant {

class TMainForm : public TForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    TWheelModel& Model() { return FModel; }

    QMenu* PopupMenu = nullptr;
    QAction* mSetup = nullptr;
    QAction* mQuit = nullptr;
    QAction* N1 = nullptr;
    QAction* mHelp = nullptr;
    QAction* mAbout = nullptr;
    TTimer* Timer = nullptr;

    void TimerTimer();
    // Paints at once what changed since the last frame.
    void RepaintChanged();
    void mSetupClick();
    void mQuitClick();
    void mHelpClick();
    void mAboutClick();

    // Writes the game settings and the window's placement into the settings store, as the
    // window's destruction does.
    void SaveState();
    // The same from the placement last seen in the window's own events, asking the window
    // nothing: for an exit on which the display connection is already gone.
    void SaveLastKnownState();
    // Opens the pop-up menu at the wheel's centre, as the Menu key and Shift+F10 do.
    void PopupAtWheelCentre();

    // The wheel's name (sectors and labels) and state (spinning or the winner), worked out
    // from the game whenever assistive technology asks.
    QString AccessibleText(QAccessible::Text kind) const override;

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    void FormResize() override;
    void FormKeyPress(char& key) override;
    // Renders the current state off screen and copies it to the window in one go.
    void FormPaint(TCanvas& canvas) override;

    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void KeepPlacement();
    // Tells assistive technology that the wheel's name changed, and announces the winner once
    // the wheel has come to rest.
    void UpdateAccessibleState();
    QString WheelName() const;
    QString WheelState() const;
    // Starts the timer when the model has something to do and it is not running.
    void WakeTimer();

    TClockRandom FRandom;
    TWheelModel FModel;
    // Where the last frame drew more than the black ground.
    TRect FDrawn;
    TWindowPlacement FPlacement;
    // What assistive technology was last told.
    QString FToldName;
    QString FToldState;
};

} // namespace gyrovant
