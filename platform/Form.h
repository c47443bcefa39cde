#pragma once
// The base form: a top-level window laid out at designed pixel positions, turning Qt's
// events into the form handlers that subclasses override.

#include "platform/Canvas.h"
#include "platform/OwnFrame.h"

#include <QAccessible>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QEventLoop;

namespace gyrovant {

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // The form's name, which its stored settings are keyed by.
    std::string Name() const { return objectName().toStdString(); }
    // Device pixels to a logical pixel on the form's screen.
    double PixelRatio() const { return devicePixelRatioF(); }

    // Window decoration; applied at once.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    void SetBorderIcons(bool systemMenu);
    void SetStayOnTop(bool stayOnTop);

    // The outer frame in screen pixels. A window manager tells the size of its frame only
    // after the window is mapped: until then the frame counts as empty, and what was set
    // here is applied again once the frame is known, so the frame ends where it was asked.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    // Puts the outer frame's top-left where the function says for the frame's outer size;
    // asked again when the window manager gives the window another frame than it was placed
    // with.
    using TPositioner = std::function<QPoint(QSize outer)>;
    void PlaceOuter(const TPositioner& positioner);

    // A margin of the window's own around the client area, in the window's colour: the
    // window grows by it on every side and the controls keep their client positions.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int width);
    // A one-pixel frame that the form draws around a window the window system leaves bare,
    // outside the client area.
    bool DialogFrame() const { return FDialogFrame; }
    void SetDialogFrame(bool dialogFrame);

    // Where the controls go: the client area, inside the frame and the border.
    QWidget* ClientArea();
    QPoint ClientOrigin() const { return {Insets().left(), Insets().top()}; }
    int ClientWidth() const { return width() - Insets().left() - Insets().right(); }
    int ClientHeight() const { return height() - Insets().top() - Insets().bottom(); }
    void SetClientSize(int width, int height);

    // Where the window system draws no frame (Wayland), the form draws its own: a caption
    // with exactly the designed buttons, inside the window, so its outer size is known at once.
    bool DrawsOwnFrame() const { return FOwnFrame; }

    TWindowState WindowState() const;

    // When set, the form sees every typed character before the focused control does.
    bool KeyPreview = false;
    // Assistive technology is told the form is a dialog rather than the main window.
    bool IsDialog = false;
    // A text for assistive technology worked out when it is asked for, so it is never stale;
    // a null string leaves it to the widget's accessible name and description.
    virtual QString AccessibleText(QAccessible::Text kind) const {
        (void)kind;
        return {};
    }

    // Shows the form and runs a nested event loop until it closes; other windows keep their
    // timers and paints. Returns ModalResult.
    int ShowModal();
    bool IsModal() const { return FModalLoop != nullptr; }
    int ModalResult = 0;

    // Closes the form (runs FormClose), ending a modal run.
    void Close();

    // The program's main window; every other form is shown tied to it, as its dialog.
    static TForm* MainForm();
    static void SetMainForm(TForm* form);

    void setVisible(bool visible) override;

protected:
    // Handlers; the defaults do nothing. Subclasses call FormCreate at the end of their
    // constructor and FormDestroy at the start of their destructor.
    virtual void FormCreate() {}
    virtual void FormDestroy() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormClose() {}
    virtual void FormResize() {}
    // The window manager's frame around the client area; empty while it is unknown.
    virtual QMargins FrameMargins() const;

    // A typed character as an 8-bit key (Enter 13, Escape 27, Backspace 8, Tab 9); setting
    // it to 0 consumes it.
    virtual void FormKeyPress(char& key) { (void)key; }
    // Draws the client area, in client coordinates; every paint of the window comes here.
    virtual void FormPaint(TCanvas& canvas) { (void)canvas; }

    // The character a key event types, or 0 when it types none.
    static char KeyChar(const QKeyEvent& event);
    // The letter or digit the same physical key types in the US layout at the same Shift
    // level, as desktop shortcuts find it, for a key whose own character can never be a
    // letter or digit key: a character outside ASCII, or any key of the number row. 0 for any
    // other key (ASCII punctuation on a letter key means what it types), and with Ctrl, Alt
    // or Meta.
    static char UsLayoutChar(const QKeyEvent& event);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ApplyFlags();
    void WatchChildren();
    // The form's own frame and border around the client area.
    QMargins Insets() const;
    TOwnFrame OwnFrame() const;
    void InsetChanged(const QMargins& oldInsets);
    void PaintBorder(TCanvas& canvas);
    // The own frame's caption and buttons under the mouse; true when the event was theirs.
    bool OwnFrameMouse(QEvent* event);
    void SetFrameHover(TFrameHit hover);
    // Repaints the own frame's caption (title, buttons, active or not).
    void UpdateCaption();

    void ShowTitle();
    void TieToMainForm();
    // What the window manager is asked for: the designed border and its icons.
    void ShowBorderIcons();
    // Asks the window manager for the frame it will draw before the window is mapped, so
    // that the first picture is drawn for the final client size.
    void AskFrameBeforeMapping();
    // While a modal dialog is open nothing of the program stays minimised: the dialog has no
    // minimise button, and a window manager that minimises it anyway (KWin, with its whole
    // group) would leave the program with no window to answer.
    void RefuseMinimise();
    QMargins Frame() const;
    QRect OuterRect() const;
    void MoveOuter(int left, int top);
    void ResizeClient(int width, int height);
    void CheckFrame();
    // Takes the window's place from the window system where Qt's widget has missed a move the
    // window manager made.
    void TakePositionFromWindowSystem();
    void PlaceAgain(const QMargins& frame);

    TBorderStyle FBorderStyle = TBorderStyle::bsSizeable;
    int FBorderWidth = 0;
    bool FDialogFrame = false;
    QWidget* FClientArea = nullptr;
    bool FSystemMenu = true;
    bool FOwnFrame = false;
    TFrameHit FFrameHover = TFrameHit::Client;
    TFrameHit FFramePressed = TFrameHit::Client;
    bool FStayOnTop = false;
    QEventLoop* FModalLoop = nullptr;
    // Outer placement asked for before the frame was known.
    std::optional<int> FPendingLeft, FPendingTop, FPendingWidth, FPendingHeight;
    // Where those requests left the client area: if anything else moves or sizes it before
    // the frame is known, that stays.
    QPoint FPlacedPos;
    QSize FPlacedSize;
    // The frame those requests were worked out with, and how the position was worked out.
    QMargins FPlacedFrame;
    TPositioner FPositioner;
    bool FFrameKnown = false;
    // The frame last seen around the shown window; a hidden window has none to ask about.
    mutable QMargins FLastFrame;
    // The frame the window manager announced before the window was mapped.
    QMargins FAnnouncedFrame;
    QBasicTimer FFrameTimer;
    QElapsedTimer FFrameClock;
    // Since the window was first on screen.
    QElapsedTimer FMappedClock;
};

// Maps the designed font names to the nearest installed faces; call once after the
// application object exists.
void InstallFontSubstitutions();

} // namespace gyrovant
