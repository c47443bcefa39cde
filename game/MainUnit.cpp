#include "game/MainUnit.h"

#include "dialogs/AboutUnit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/SetupUnit.h"
#include "game/HelpText.h"
#include "game/WheelRenderer.h"
#include "lib/AnsiStringLib.h"
#include "platform/Accessibility.h"
#include "platform/QtCanvas.h"
#include "platform/Services.h"
#include "settings/INIUnit.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace gyrovant {

TMainForm::TMainForm(QWidget* parent)
    : TForm(parent), FModel([this](std::int32_t m) { return FRandom(m); }) {
    setObjectName("MainForm");
    SetMainForm(this);
    setWindowTitle(QString());
    // The wheel covers the whole client area: nothing to erase, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    SetBorderStyle(TBorderStyle::bsSizeable);
    // Designed as the outer frame, like every stored placement.
    SetLeft(4);
    SetTop(4);
    SetWidth(519);
    SetHeight(464);

    PopupMenu = new QMenu(this);
    mSetup = PopupMenu->addAction("New Game ...", this, &TMainForm::mSetupClick);
    mQuit = PopupMenu->addAction("Quit", this, &TMainForm::mQuitClick);
    N1 = PopupMenu->addSeparator();
    mHelp = PopupMenu->addAction("Help ...", this, &TMainForm::mHelpClick);
    mAbout = PopupMenu->addAction("About ...", this, &TMainForm::mAboutClick);

    // The timer runs only while the model has something to do: an idle game wakes nobody.
    Timer = new TTimer(this);
    Timer->SetInterval(50);
    Timer->OnTimer = [this] { TimerTimer(); };

    FormCreate();
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::FormCreate() {
    NoSplash = true;
    FDrawn = {};
    FModel.LoadGameSettings(ReadInteger);
    // No picture yet: the first one is painted when the window shows, after the New Game
    // dialog has brought the settings into range.
    UpdateAccessibleState();
    FRandom = TClockRandom();
    KeepPlacement();
}

void TMainForm::FormDestroy() {
    FDrawn = {};
    SaveState();
}

void TMainForm::SaveState() {
    FModel.SaveGameSettings(WriteInteger);
    SaveWindowPlacement(*this);
}

void TMainForm::SaveLastKnownState() {
    FModel.SaveGameSettings(WriteInteger);
    SaveWindowPlacement(FPlacement);
}

void TMainForm::KeepPlacement() {
    FPlacement = WindowPlacement(*this);
}

void TMainForm::moveEvent(QMoveEvent* event) {
    TForm::moveEvent(event);
    KeepPlacement();
}

void TMainForm::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) KeepPlacement();
}

void TMainForm::FormShow() {
    RestoreWindowPlacement(*this);
    KeepPlacement();
    // The window becomes visible only once the New Game dialog has closed.
    if (SetupForm != nullptr) SetupForm->ShowModal();
    UpdateAccessibleState();
    // The window maps only now, after the dialog has gone: it asks for the focus, so the
    // keys (and a screen reader) reach the wheel whatever a window manager does with new
    // windows.
    activateWindow();
    // The sound server's connection is made in the background before the first spin can
    // click, not while the dialog is on its way to the screen.
    PrepareSound("clickfast.wav");
    WakeTimer();
}

void TMainForm::FormResize() {
    KeepPlacement();
    repaint();
}

void TMainForm::FormPaint(TCanvas& canvas) {
    // Straight into the window's own buffer, which Qt keeps from frame to frame and limits to
    // the part being painted.
    canvas.Antialiased = true;
    FDrawn = RenderWheel(canvas, FModel, ClientWidth(), ClientHeight());
}

namespace {
QRect ToQRect(const TRect& r) {
    return {r.Left, r.Top, r.Width(), r.Height()};
}
} // namespace

void TMainForm::RepaintChanged() {
    // Unseen, nothing is drawn, as with a plain repaint.
    if (!isVisible() || !updatesEnabled()) return;
    // The rest of the window still shows the black ground: what the last frame drew and the
    // wheel's square are all that change, but for a badge that has just come.
    const QRect painted = ToQRect(FDrawn) | ToQRect(WheelSquare(ClientWidth(), ClientHeight()));
    repaint(painted.translated(ClientOrigin()));
    const QRect now = ToQRect(FDrawn);
    if (!painted.contains(now)) repaint(now.translated(ClientOrigin()));
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for from the keyboard (the platform's Menu key, assistive technology)
    // has no pointer position to open at.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        PopupAtWheelCentre();
        return;
    }
    PopupMenu->popup(event->globalPos());
}

void TMainForm::PopupAtWheelCentre() {
    // Some platforms report the Menu key both as a context-menu request and as a key.
    if (PopupMenu->isVisible()) return;
    PopupMenu->popup(mapToGlobal(ClientOrigin() + QPoint(ClientWidth() / 2, ClientHeight() / 2)));
    // Keyboard users start on the first item.
    PopupMenu->setActiveAction(PopupMenu->actions().value(0));
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Neither key types a character, so the wheel's keys stay as they are.
    const bool shiftF10 = event->key() == Qt::Key_F10 &&
                          (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        PopupAtWheelCentre();
        event->accept();
        return;
    }
    // The typed character decides; a key whose character means nothing to the wheel (a
    // letter of another script, AZERTY's unshifted digits) means what it types in the US
    // layout.
    char key = KeyChar(*event);
    if (!IsAlphaChar(key) && !IsDigitChar(key)) {
        const char us = UsLayoutChar(*event);
        if (us != 0) key = us;
    }
    if (key == 0) {
        TForm::keyPressEvent(event);
        return;
    }
    FormKeyPress(key);
    event->accept();
}

void TMainForm::FormKeyPress(char& key) {
    if (FModel.HandleKey(key) == TKeyAction::Close) {
        mQuitClick();
        return;
    }
    UpdateAccessibleState();
    WakeTimer();
}

void TMainForm::TimerTimer() {
    // The tick's picture shows before the tick goes on, not at the next paint event.
    FModel.Tick([] { PlaySoundAsync("clickfast.wav"); }, [this] { RepaintChanged(); });
    UpdateAccessibleState();
    // Further ticks would change nothing, not even the angle, until a key or new settings.
    if (FModel.TickChangesNothing()) Timer->SetEnabled(false);
}

void TMainForm::WakeTimer() {
    if (!Timer->Enabled() && !FModel.TickChangesNothing()) Timer->SetEnabled(true);
}

QString TMainForm::WheelName() const {
    const GameSettings& settings = FModel.Settings;
    return QString("Wheel, %1 sectors, %2")
        .arg(settings.Sectors)
        .arg(settings.Alpha ? "letters" : "numbers");
}

QString TMainForm::WheelState() const {
    if (FModel.Spinning) return "Spinning";
    if (FModel.Winner >= 0) {
        return "Winner: " + QString::fromStdString(FModel.SectorLabel(FModel.Winner));
    }
    return "";
}

QString TMainForm::AccessibleText(QAccessible::Text kind) const {
    if (kind == QAccessible::Name) return WheelName();
    if (kind == QAccessible::Description) return WheelState();
    return {};
}

void TMainForm::UpdateAccessibleState() {
    const QString name = WheelName();
    if (name != FToldName) {
        FToldName = name;
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    const QString state = WheelState();
    if (state == FToldState) return;
    FToldState = state;
    // Only the winner is spoken: the spin itself follows the player's own key.
    if (!FModel.Spinning && FModel.Winner >= 0) Announce(this, state);
}

void TMainForm::mSetupClick() {
    if (SetupForm != nullptr) SetupForm->ShowModal();
    FModel.NewGame();
    UpdateAccessibleState();
    repaint();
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
