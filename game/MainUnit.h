#pragma once
// The main window: shows the wheel, turns typed characters into spins, runs the 50 ms
// game timer and offers the pop-up menu.

#include "game/WheelModel.h"
#include "platform/Form.h"

#include <QImage>

#include <string>

class QAction;
class QMenu;
class QTimer;

namespace gyrovant {

class TMainForm : public TForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    TWheelModel& Model() { return FModel; }
    const QImage& Bitmap() const { return FBitmap; }

    QMenu* PopupMenu = nullptr;
    QAction* mSetup = nullptr;
    QAction* mQuit = nullptr;
    QAction* N1 = nullptr;
    QAction* mHelp = nullptr;
    QAction* mAbout = nullptr;
    QTimer* Timer = nullptr;

    // Renders the wheel off screen and copies it to the window at once.
    void FormPaint();
    void TimerTimer();
    void mSetupClick();
    void mQuitClick();
    void mHelpClick();
    void mAboutClick();

protected:
    using TForm::FormPaint;
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    void FormResize() override;
    void FormKeyPress(char& key) override;

    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Starts the timer when the model has something to do and it is not running.
    void WakeTimer();

    TClockRandom FRandom;
    TWheelModel FModel;
    QImage FBitmap;
};

} // namespace gyrovant
