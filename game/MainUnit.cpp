#include "game/MainUnit.h"

#include "dialogs/AboutUnit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/SetupUnit.h"
#include "game/HelpText.h"
#include "game/WheelRenderer.h"
#include "platform/QtCanvas.h"
#include "platform/Services.h"
#include "settings/INIUnit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace gyrovant {

TMainForm::TMainForm(QWidget* parent)
    : TForm(parent), FModel([this](std::int32_t m) { return FRandom(m); }) {
    setObjectName("MainForm");
    setWindowTitle(QString());
    // The wheel covers the whole client area: nothing to erase, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    SetBorderStyle(TBorderStyle::bsSizeable);
    move(4, 4);
    resize(519, 464);

    PopupMenu = new QMenu(this);
    mSetup = PopupMenu->addAction("New Game ...", this, &TMainForm::mSetupClick);
    mQuit = PopupMenu->addAction("Quit", this, &TMainForm::mQuitClick);
    N1 = PopupMenu->addSeparator();
    mHelp = PopupMenu->addAction("Help ...", this, &TMainForm::mHelpClick);
    mAbout = PopupMenu->addAction("About ...", this, &TMainForm::mAboutClick);

    // The timer runs only while the model has something to do: an idle game wakes nobody.
    Timer = new QTimer(this);
    Timer->setInterval(50);
    connect(Timer, &QTimer::timeout, this, &TMainForm::TimerTimer);

    FormCreate();
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::FormCreate() {
    NoSplash = true;
    FBitmap = QImage();
    FModel.LoadGameSettings(ReadInteger);
    FormPaint();
    FRandom = TClockRandom();
}

void TMainForm::FormDestroy() {
    FBitmap = QImage();
    FModel.SaveGameSettings(WriteInteger);
    SaveWindowPlacement(*this);
}

void TMainForm::FormShow() {
    RestoreWindowPlacement(*this);
    // The window becomes visible only once the New Game dialog has closed.
    if (SetupForm != nullptr) SetupForm->ShowModal();
    // The sound server's connection is made in the background before the first spin can
    // click, not while the dialog is on its way to the screen.
    PrepareSound("clickfast.wav");
    WakeTimer();
}

void TMainForm::FormResize() {
    FormPaint();
}

void TMainForm::FormPaint() {
    // A size restored from a damaged settings file may exceed any screen; no picture needs
    // more than the raster engine's limit.
    constexpr int MaxExtent = 16384;
    const int cw = std::min(ClientWidth(), MaxExtent);
    const int ch = std::min(ClientHeight(), MaxExtent);
    // The picture is kept at the screen's pixel density so the wheel stays sharp.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(cw * dpr))),
                       std::max(1, static_cast<int>(std::ceil(ch * dpr))));
    if (FBitmap.size() != pixels || FBitmap.devicePixelRatio() != dpr) {
        FBitmap = QImage(pixels, QImage::Format_RGB32);
        FBitmap.setDevicePixelRatio(dpr);
    }
    {
        TQtCanvas canvas(FBitmap);
        canvas.Antialiased = true;
        RenderWheel(canvas, FModel, cw, ch);
    }
    repaint();
}

void TMainForm::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.drawImage(0, 0, FBitmap);
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu->popup(event->globalPos());
}

void TMainForm::FormKeyPress(char& key) {
    if (FModel.HandleKey(key) == TKeyAction::Close) {
        mQuitClick();
        return;
    }
    WakeTimer();
}

void TMainForm::TimerTimer() {
    FModel.Tick([] { PlaySoundAsync("clickfast.wav"); }, [this] { FormPaint(); });
    // Further ticks would change nothing, not even the angle, until a key or new settings.
    if (FModel.TickChangesNothing()) Timer->stop();
}

void TMainForm::WakeTimer() {
    if (!Timer->isActive() && !FModel.TickChangesNothing()) Timer->start();
}

void TMainForm::mSetupClick() {
    if (SetupForm != nullptr) SetupForm->ShowModal();
    FModel.NewGame();
    FormPaint();
    // New settings (another friction) can give a wheel still easing at rest more to do.
    WakeTimer();
}

void TMainForm::mQuitClick() {
    Close();
}

void TMainForm::mHelpClick() {
    ShowInfoMessage(std::string(HelpText));
}

void TMainForm::mAboutClick() {
    if (AboutForm != nullptr) AboutForm->ShowModal();
}

} // namespace gyrovant
