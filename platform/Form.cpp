#include "platform/Form.h"

#include "platform/Accessibility.h"
#include "platform/QtCanvas.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace gyrovant {

namespace {

// How long a shown window waits for the window manager to tell the size of its frame;
// without a window manager, or with one that draws no frame, that never comes.
constexpr qint64 FrameWaitMs = 2000;
constexpr int FramePollMs = 20;

QPointer<TForm> TheMainForm;

Qt::Edges ResizeEdges(TFrameHit hit) {
    switch (hit) {
    case TFrameHit::Left:
        return Qt::LeftEdge;
    case TFrameHit::Right:
        return Qt::RightEdge;
    case TFrameHit::Top:
        return Qt::TopEdge;
    case TFrameHit::Bottom:
        return Qt::BottomEdge;
    case TFrameHit::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case TFrameHit::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case TFrameHit::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case TFrameHit::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

Qt::CursorShape ResizeCursor(Qt::Edges edges) {
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    InstallFormAccessibility();
    // Nothing on Wayland tells a client its frame, and none is drawn that the form does not
    // draw itself.
    FFrameKnown = OnWayland();
    ApplyFlags();
}

TForm::~TForm() {
    if (FModalLoop != nullptr) FModalLoop->exit();
    if (windowHandle() != nullptr) ForgetClientSideFrame(*windowHandle());
}

void TForm::SetBorderStyle(TBorderStyle style) {
    FBorderStyle = style;
    ApplyFlags();
}

void TForm::SetBorderIcons(bool systemMenu) {
    FSystemMenu = systemMenu;
    ApplyFlags();
}

void TForm::SetStayOnTop(bool stayOnTop) {
    FStayOnTop = stayOnTop;
    ApplyFlags();
}

static bool IsFixedSize(TBorderStyle style) {
    return style != TBorderStyle::bsSizeable && style != TBorderStyle::bsSizeToolWin;
}

void TForm::ApplyFlags() {
    const QMargins oldInsets = Insets();
    FOwnFrame = OnWayland() && FBorderStyle != TBorderStyle::bsNone;
    Qt::WindowFlags flags;
    switch (FBorderStyle) {
    case TBorderStyle::bsNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case TBorderStyle::bsSingle:
    case TBorderStyle::bsDialog:
        flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case TBorderStyle::bsSizeable:
        flags = Qt::Window;
        break;
    case TBorderStyle::bsToolWindow:
    case TBorderStyle::bsSizeToolWin:
        flags = Qt::Tool;
        break;
    }
    // Qt's own decoration offers every button whatever the flags say, and a compositor's
    // caption is not counted in the window's size: on Wayland the form draws its frame. Qt
    // drops the frameless hint from a window that asks for buttons.
    if (FOwnFrame) {
        flags |= Qt::FramelessWindowHint;
    } else if (FBorderStyle != TBorderStyle::bsNone) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (FSystemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (FBorderStyle == TBorderStyle::bsSizeable) flags |= Qt::WindowMinMaxButtonsHint;
        }
    }
    if (FStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    const bool visible = isVisible();
    if (windowHandle() != nullptr) ForgetClientSideFrame(*windowHandle());
    setWindowFlags(flags);
    setMouseTracking(FOwnFrame);
    if (Insets() != oldInsets) InsetChanged(oldInsets);
    if (IsFixedSize(FBorderStyle)) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (visible) show();
}

QMargins TForm::FrameMargins() const {
    QWindow* handle = windowHandle();
    if (handle == nullptr) return {};
    // Qt works an X11 frame out from the parent window too, which is nonsense while a window
    // manager is still reparenting; the manager's own word is the property.
    if (const std::optional<QMargins> extents = FrameExtents(*handle)) return *extents;
    return handle->frameMargins();
}

QMargins TForm::Frame() const {
    if (!isVisible()) return FLastFrame;
    QMargins frame = FrameMargins();
    if (frame.isNull()) frame = FAnnouncedFrame;
    if (!frame.isNull()) FLastFrame = frame;
    return frame;
}

QRect TForm::OuterRect() const {
    return geometry().marginsAdded(Frame());
}

int TForm::Left() const {
    return OuterRect().x();
}
int TForm::Top() const {
    return OuterRect().y();
}
int TForm::Width() const {
    return OuterRect().width();
}
int TForm::Height() const {
    return OuterRect().height();
}

// Outer values come from the settings file and may be anything: no overflow, no negative size.
static int ClientExtent(int outer, int frame) {
    return static_cast<int>(
        std::clamp<long long>(static_cast<long long>(outer) - frame, 0, QWIDGETSIZE_MAX));
}

static int ClientPos(int outer, int frame) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(outer) + frame,
                                                  std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

void TForm::SetLeft(int left) {
    FPositioner = nullptr;
    if (!FFrameKnown) FPendingLeft = left;
    MoveOuter(left, Top());
}
void TForm::SetTop(int top) {
    FPositioner = nullptr;
    if (!FFrameKnown) FPendingTop = top;
    MoveOuter(Left(), top);
}

void TForm::PlaceOuter(const TPositioner& positioner) {
    const QPoint at = positioner(QSize(Width(), Height()));
    SetLeft(at.x());
    SetTop(at.y());
    if (!FFrameKnown) FPositioner = positioner;
}

void TForm::MoveOuter(int left, int top) {
    const QMargins frame = Frame();
    // Without a known frame, move() places the frame itself, and before the window exists
    // it lets the window manager do so from the first map.
    if (frame.isNull() || !testAttribute(Qt::WA_WState_Created)) {
        move(left, top);
    } else {
        setGeometry(
            QRect(QPoint(ClientPos(left, frame.left()), ClientPos(top, frame.top())), size()));
    }
    FPlacedPos = geometry().topLeft();
    FPlacedFrame = frame;
}

void TForm::SetWidth(int width) {
    if (!FFrameKnown) FPendingWidth = width;
    const QMargins frame = Frame();
    FPlacedFrame = frame;
    const QMargins around = frame + Insets();
    ResizeClient(ClientExtent(width, around.left() + around.right()), ClientHeight());
}

void TForm::SetHeight(int height) {
    if (!FFrameKnown) FPendingHeight = height;
    const QMargins frame = Frame();
    FPlacedFrame = frame;
    const QMargins around = frame + Insets();
    ResizeClient(ClientWidth(), ClientExtent(height, around.top() + around.bottom()));
}

void TForm::SetClientSize(int width, int height) {
    FPendingWidth.reset();
    FPendingHeight.reset();
    ResizeClient(width, height);
}

void TForm::SetBorderWidth(int width) {
    const QMargins oldInsets = Insets();
    FBorderWidth = std::max(width, 0);
    InsetChanged(oldInsets);
}

void TForm::SetDialogFrame(bool dialogFrame) {
    const QMargins oldInsets = Insets();
    FDialogFrame = dialogFrame;
    InsetChanged(oldInsets);
}

QMargins TForm::Insets() const {
    const int border = FBorderWidth + (FDialogFrame ? 1 : 0);
    QMargins insets(border, border, border, border);
    if (FOwnFrame) {
        const TMargins own = TOwnFrame::Margins;
        insets += QMargins(own.Left, own.Top, own.Right, own.Bottom);
    }
    return insets;
}

TOwnFrame TForm::OwnFrame() const {
    TOwnFrame frame;
    frame.CloseButton = FSystemMenu;
    frame.MinMaxButtons = FSystemMenu && FBorderStyle == TBorderStyle::bsSizeable;
    frame.Sizeable = !IsFixedSize(FBorderStyle);
    return frame;
}

QWidget* TForm::ClientArea() {
    return FClientArea != nullptr ? FClientArea : this;
}

// The client area keeps its size and the window grows or shrinks around it. Controls live on
// a see-through child at the client origin, so their positions stay client positions.
void TForm::InsetChanged(const QMargins& oldInsets) {
    const int clientWidth = width() - oldInsets.left() - oldInsets.right();
    const int clientHeight = height() - oldInsets.top() - oldInsets.bottom();
    if (FClientArea == nullptr && !Insets().isNull()) {
        FClientArea = new QWidget(this);
        FClientArea->setObjectName("ClientArea");
        FClientArea->lower();
        FClientArea->show();
    }
    SetClientSize(clientWidth, clientHeight);
    if (FClientArea != nullptr) {
        FClientArea->setGeometry(QRect(ClientOrigin(), QSize(ClientWidth(), ClientHeight())));
    }
    update();
}

void TForm::ResizeClient(int width, int height) {
    const QMargins insets = Insets();
    width = std::max(width, 0) + insets.left() + insets.right();
    height = std::max(height, 0) + insets.top() + insets.bottom();
    if (IsFixedSize(FBorderStyle)) {
        setFixedSize(width, height);
    } else {
        resize(width, height);
    }
    FPlacedSize = size();
}

void TForm::CheckFrame() {
    // A window manager may announce one frame, map the window with none and give it its
    // real frame only later: every change while the window is new places it again.
    const QWindow* handle = windowHandle();
    const bool mapped = handle != nullptr && handle->isExposed();
    if (mapped && !FMappedClock.isValid()) FMappedClock.start();
    const QMargins frame = FrameMargins();
    if (mapped && frame != FPlacedFrame) {
        PlaceAgain(frame);
    } else if (mapped) {
        TakePositionFromWindowSystem();
    }
    const bool over = FMappedClock.isValid() ? FMappedClock.elapsed() >= FrameWaitMs
                                             : FFrameClock.elapsed() >= FrameWaitMs;
    if (!over) return;
    FFrameTimer.stop();
    FFrameKnown = true;
    FPendingLeft.reset();
    FPendingTop.reset();
    FPendingWidth.reset();
    FPendingHeight.reset();
    FPositioner = nullptr;
}

void TForm::PlaceAgain(const QMargins& frame) {
    // What was asked for the outer frame, now with this frame; a size that other code set
    // meanwhile stays.
    if ((FPendingWidth || FPendingHeight) && size() == FPlacedSize) {
        const QMargins around = frame + Insets();
        ResizeClient(FPendingWidth ? ClientExtent(*FPendingWidth, around.left() + around.right())
                                   : ClientWidth(),
                     FPendingHeight ? ClientExtent(*FPendingHeight, around.top() + around.bottom())
                                    : ClientHeight());
    }
    if (FPositioner) {
        const QPoint at = FPositioner(OuterRect().size());
        MoveOuter(at.x(), at.y());
    } else if (FPendingLeft || FPendingTop) {
        MoveOuter(FPendingLeft.value_or(Left()), FPendingTop.value_or(Top()));
    }
    FPlacedFrame = frame;
}

TWindowState TForm::WindowState() const {
    if (isMinimized()) return TWindowState::wsMinimized;
    if (isMaximized() || isFullScreen()) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

int TForm::ShowModal() {
    ModalResult = 0;
    RouteBlockedKeysToModalDialog();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    FModalLoop = &loop;
    QPointer<TForm> alive(this);
    loop.exec(QEventLoop::DialogExec);
    if (!alive) return 0;
    FModalLoop = nullptr;
    if (isVisible()) hide();
    setWindowModality(Qt::NonModal);
    return ModalResult;
}

void TForm::TakePositionFromWindowSystem() {
    QWindow* handle = windowHandle();
    if (handle == nullptr || handle->handle() == nullptr || !isVisible() || !handle->isExposed())
        return;
    const std::optional<QPoint> at = ClientPosition(*handle);
    // Only where Qt's window has heard from the server where it is, and the widget has not
    // followed (seen under KWin): a move asked for and not made yet is left alone.
    if (!at || *at == geometry().topLeft() || handle->handle()->geometry().topLeft() != *at ||
        handle->geometry().topLeft() != *at)
        return;
    QMoveEvent move(*at, geometry().topLeft());
    QCoreApplication::sendEvent(handle, &move);
}

void TForm::Close() {
    close();
}

TForm* TForm::MainForm() {
    return TheMainForm.data();
}

void TForm::SetMainForm(TForm* form) {
    TheMainForm = form;
}

void TForm::setVisible(bool visible) {
    // The compositor's toplevel goes with the hidden window, and the request about its
    // frame must go first.
    if (!visible && windowHandle() != nullptr) ForgetClientSideFrame(*windowHandle());
    QWidget::setVisible(visible);
    // A Wayland window takes its title when its surface gets its role, as it is shown.
    if (visible && isVisible() && OnWayland()) {
        ShowTitle();
        if (FOwnFrame) AskClientSideFrame(*windowHandle());
    }
}

char TForm::KeyChar(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    default:
        break;
    }
    const QString text = event.text();
    if (text.size() != 1 || text.at(0).unicode() > 0xFF) return 0;
    return static_cast<char>(text.at(0).unicode());
}

char TForm::UsLayoutChar(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers & ~Qt::ShiftModifier) return 0;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // An ASCII character off the number row is the layout's own key, meaning what it types.
    const QString text = event.text();
    const bool typesAscii = text.size() == 1 && text.at(0).unicode() < 0x80;
    // X11 and Wayland report XKB key codes (the kernel's code + 8), whatever the layout.
    struct TKeyRow {
        quint32 First;
        const char* Chars;
    };
    static constexpr TKeyRow Rows[] = {
        {10, "1234567890"}, {24, "qwertyuiop"}, {38, "asdfghjkl"}, {52, "zxcvbnm"}};
    const quint32 code = event.nativeScanCode();
    for (const TKeyRow& row : Rows) {
        const std::string_view chars(row.Chars);
        if (code < row.First || code >= row.First + chars.size()) continue;
        const char c = chars[code - row.First];
        if (c >= '0' && c <= '9') return shift ? 0 : c;
        if (typesAscii) return 0;
        return shift ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // Elsewhere Qt still names the Latin key for a letter of another script.
    const int key = event.key();
    if (code == 0 && !typesAscii && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<char>((shift ? 'A' : 'a') + (key - Qt::Key_A));
    }
    return 0;
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    ShowTitle();
    ShowBorderIcons();
    TieToMainForm();
    WatchChildren();
    AskFrameBeforeMapping();
    // What was asked for the outer frame before now counts the announced frame.
    if (!FAnnouncedFrame.isNull() && FAnnouncedFrame != FPlacedFrame) PlaceAgain(FAnnouncedFrame);
    FormShow();
    // Counted from here: FormShow may run a modal dialog before this window maps.
    if (!FFrameKnown && !FFrameTimer.isActive()) {
        FFrameClock.start();
        FMappedClock.invalidate();
        FFrameTimer.start(FramePollMs, this);
    }
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    // A window manager may frame the window differently when it maps again.
    FFrameTimer.stop();
    FFrameKnown = OnWayland();
    FAnnouncedFrame = QMargins();
}

void TForm::timerEvent(QTimerEvent* event) {
    if (event->timerId() == FFrameTimer.timerId()) {
        CheckFrame();
        return;
    }
    QWidget::timerEvent(event);
}

void TForm::ShowTitle() {
    if (windowTitle().isEmpty() && windowHandle() != nullptr) ShowEmptyTitle(*windowHandle());
}

void TForm::TieToMainForm() {
    TForm* main = MainForm();
    if (main == nullptr || main == this || windowHandle() == nullptr) return;
    // The transient parent becomes WM_TRANSIENT_FOR on X11 and xdg_toplevel.set_parent on
    // Wayland once the window is mapped.
    QWindow* parent = main->windowHandle();
    if (parent != nullptr && windowHandle()->transientParent() != parent) {
        windowHandle()->setTransientParent(parent);
    }
}

void TForm::ShowBorderIcons() {
    if (!IsFixedSize(FBorderStyle) || FBorderStyle == TBorderStyle::bsNone) return;
    if (windowHandle() != nullptr) AskFixedFrame(*windowHandle(), FSystemMenu);
}

void TForm::AskFrameBeforeMapping() {
    if (FFrameKnown || FBorderStyle == TBorderStyle::bsNone || windowHandle() == nullptr) return;
    FAnnouncedFrame = AnnouncedFrame(*windowHandle());
}

void TForm::RefuseMinimise() {
    if (!isMinimized() || QApplication::activeModalWidget() == nullptr) return;
    // Once the window system has finished minimising it.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !isMinimized()) return;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        if (!IsModal()) return;
        raise();
        activateWindow();
    });
}

void TForm::closeEvent(QCloseEvent* event) {
    // The last moment the window is on screen to ask where it is.
    TakePositionFromWindowSystem();
    FormClose();
    event->accept();
    if (FModalLoop != nullptr) FModalLoop->exit();
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        UpdateCaption();
        if (isActiveWindow()) FormActivate();
    }
    if (event->type() == QEvent::WindowTitleChange) {
        ShowTitle();
        UpdateCaption();
    }
    if (event->type() == QEvent::WindowStateChange) RefuseMinimise();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FClientArea != nullptr) {
        FClientArea->setGeometry(
            QRect(ClientOrigin(), QSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0))));
    }
    FormResize();
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // With key preview the event filter has already seen every key of this window.
    if (KeyPreview) {
        event->ignore();
        return;
    }
    char key = KeyChar(*event);
    if (key == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    FormKeyPress(key);
    event->accept();
}

void TForm::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    if (!Insets().isNull()) {
        {
            TQtCanvas border(painter);
            PaintBorder(border);
        }
        painter.translate(ClientOrigin());
        painter.setClipRect(QRect(0, 0, ClientWidth(), ClientHeight()));
    }
    TQtCanvas canvas(painter);
    FormPaint(canvas);
}

void TForm::PaintBorder(TCanvas& canvas) {
    const int w = width();
    const int h = height();
    const QMargins in = Insets();
    QMargins own;
    if (FOwnFrame) {
        const TMargins m = TOwnFrame::Margins;
        own = QMargins(m.Left, m.Top, m.Right, m.Bottom);
    }
    // The border between the own frame and the client area, in the window's colour.
    canvas.Brush.Color = FromQColor(palette().color(QPalette::Window));
    canvas.FillRect({own.left(), own.top(), w - own.right(), in.top()});
    canvas.FillRect({own.left(), h - in.bottom(), w - own.right(), h - own.bottom()});
    canvas.FillRect({own.left(), in.top(), in.left(), h - in.bottom()});
    canvas.FillRect({w - in.right(), in.top(), w - own.right(), h - in.bottom()});
    if (FOwnFrame) {
        TOwnFrame::TLook look;
        look.Title = windowTitle().toStdString();
        look.Active = isActiveWindow();
        look.Maximized = isMaximized();
        look.Hover = FFrameHover;
        look.Pressed = FFramePressed;
        OwnFrame().Paint(canvas, w, h, look);
    }
    if (!FDialogFrame) return;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBtnShadow;
    canvas.MoveTo(own.left(), own.top());
    canvas.LineTo(w - own.right() - 1, own.top());
    canvas.LineTo(w - own.right() - 1, h - own.bottom() - 1);
    canvas.LineTo(own.left(), h - own.bottom() - 1);
    canvas.LineTo(own.left(), own.top());
}

bool TForm::event(QEvent* event) {
    if (FOwnFrame && OwnFrameMouse(event)) return true;
    return QWidget::event(event);
}

bool TForm::OwnFrameMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        break;
    case QEvent::ContextMenu: {
        const QPoint at = static_cast<QContextMenuEvent*>(event)->pos();
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse &&
               OwnFrame().HitTest(at.x(), at.y(), width(), height()) != TFrameHit::Client;
    }
    case QEvent::Leave:
        SetFrameHover(TFrameHit::Client);
        return false;
    default:
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const TFrameHit hit = OwnFrame().HitTest(at.x(), at.y(), width(), height());
    const Qt::Edges edges = ResizeEdges(hit);
    switch (event->type()) {
    case QEvent::MouseMove:
        SetFrameHover(hit);
        if (edges != Qt::Edges()) {
            setCursor(ResizeCursor(edges));
        } else if (testAttribute(Qt::WA_SetCursor)) {
            unsetCursor();
        }
        return hit != TFrameHit::Client || FFramePressed != TFrameHit::Client;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (hit == TFrameHit::Client) return false;
        if (mouse->button() != Qt::LeftButton || windowHandle() == nullptr) return true;
        if (hit == TFrameHit::Caption) {
            if (event->type() == QEvent::MouseButtonDblClick && OwnFrame().MinMaxButtons) {
                isMaximized() ? showNormal() : showMaximized();
            } else {
                windowHandle()->startSystemMove();
            }
        } else if (edges != Qt::Edges()) {
            windowHandle()->startSystemResize(edges);
        } else {
            FFramePressed = hit;
            UpdateCaption();
        }
        return true;
    case QEvent::MouseButtonRelease: {
        const TFrameHit pressed = std::exchange(FFramePressed, TFrameHit::Client);
        if (pressed == TFrameHit::Client) return hit != TFrameHit::Client;
        UpdateCaption();
        if (mouse->button() != Qt::LeftButton || hit != pressed) return true;
        if (pressed == TFrameHit::Close) {
            close();
        } else if (pressed == TFrameHit::Minimize) {
            showMinimized();
        } else if (pressed == TFrameHit::Maximize) {
            isMaximized() ? showNormal() : showMaximized();
        }
        return true;
    }
    default:
        return false;
    }
}

void TForm::UpdateCaption() {
    if (FOwnFrame) update(QRect(0, 0, width(), TOwnFrame::Margins.Top));
}

void TForm::SetFrameHover(TFrameHit hover) {
    if (hover == FFrameHover) return;
    FFrameHover = hover;
    UpdateCaption();
}

void TForm::WatchChildren() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        auto* added = static_cast<QChildEvent*>(event)->child();
        if (added->isWidgetType()) added->installEventFilter(this);
        return false;
    }
    if (!KeyPreview || event->type() != QEvent::KeyPress) return false;
    // Only the first receiver previews the key, not the parents it propagates to.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != this) target = this;
    if (watched != target) return false;
    char key = KeyChar(*static_cast<QKeyEvent*>(event));
    if (key == 0) return false;
    FormKeyPress(key);
    return key == 0 || watched == this;
}

void InstallFontSubstitutions() {
    // fontconfig maps "MS Sans Serif" to a wider face that clips designed labels.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
}

} // namespace gyrovant
