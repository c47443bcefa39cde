#include "platform/Form.h"

#include "platform/Accessibility.h"
#include "platform/QtCanvas.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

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
// The frame the last framed window got once it was on screen. On Wayland it is Qt's own
// decoration, the same around every window.
QMargins TheLastFrame;

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    InstallFormAccessibility();
    ApplyFlags();
}

TForm::~TForm() {
    if (FModalLoop != nullptr) FModalLoop->exit();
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
    if (FBorderStyle != TBorderStyle::bsNone) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (FSystemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (FBorderStyle == TBorderStyle::bsSizeable) flags |= Qt::WindowMinMaxButtonsHint;
        }
    }
    if (FStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    const bool visible = isVisible();
    setWindowFlags(flags);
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
    ResizeClient(ClientExtent(width, frame.left() + frame.right()), ClientHeight());
}

void TForm::SetHeight(int height) {
    if (!FFrameKnown) FPendingHeight = height;
    const QMargins frame = Frame();
    FPlacedFrame = frame;
    ResizeClient(ClientWidth(), ClientExtent(height, frame.top() + frame.bottom()));
}

void TForm::SetClientSize(int width, int height) {
    FPendingWidth.reset();
    FPendingHeight.reset();
    ResizeClient(width, height);
}

void TForm::SetBorderWidth(int width) {
    const int oldInset = Inset();
    FBorderWidth = std::max(width, 0);
    InsetChanged(oldInset);
}

void TForm::SetDialogFrame(bool dialogFrame) {
    const int oldInset = Inset();
    FDialogFrame = dialogFrame;
    InsetChanged(oldInset);
}

QWidget* TForm::ClientArea() {
    return FClientArea != nullptr ? FClientArea : this;
}

// The client area keeps its size and the window grows or shrinks around it. Controls live on
// a see-through child at the client origin, so their positions stay client positions.
void TForm::InsetChanged(int oldInset) {
    const int clientWidth = width() - 2 * oldInset;
    const int clientHeight = height() - 2 * oldInset;
    if (FClientArea == nullptr && Inset() > 0) {
        FClientArea = new QWidget(this);
        FClientArea->setObjectName("ClientArea");
        FClientArea->lower();
        FClientArea->show();
    }
    SetClientSize(clientWidth, clientHeight);
    if (FClientArea != nullptr) {
        FClientArea->setGeometry(Inset(), Inset(), ClientWidth(), ClientHeight());
    }
    update();
}

void TForm::ResizeClient(int width, int height) {
    width = std::max(width, 0) + 2 * Inset();
    height = std::max(height, 0) + 2 * Inset();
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
    if (mapped && !frame.isNull()) TheLastFrame = frame;
    if (mapped && frame != FPlacedFrame) PlaceAgain(frame);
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
        ResizeClient(FPendingWidth ? ClientExtent(*FPendingWidth, frame.left() + frame.right())
                                   : ClientWidth(),
                     FPendingHeight ? ClientExtent(*FPendingHeight, frame.top() + frame.bottom())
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
    QWidget::setVisible(visible);
    // A Wayland window takes its title when its surface gets its role, as it is shown.
    if (visible && isVisible() && OnWayland()) ShowTitle();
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
    ForeseeWaylandFrame();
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
    FFrameKnown = false;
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

void TForm::ForeseeWaylandFrame() {
    // A compositor may answer a resize made just after mapping with the size from before it,
    // so a size asked for the outer frame is settled with the frame foreseen, before mapping.
    if (FFrameKnown || !FAnnouncedFrame.isNull() || TheLastFrame.isNull() || !OnWayland() ||
        FBorderStyle == TBorderStyle::bsNone || (!FPendingWidth && !FPendingHeight))
        return;
    FAnnouncedFrame = TheLastFrame;
    const QMargins frame = FAnnouncedFrame;
    ResizeClient(FPendingWidth ? ClientExtent(*FPendingWidth, frame.left() + frame.right())
                               : ClientWidth(),
                 FPendingHeight ? ClientExtent(*FPendingHeight, frame.top() + frame.bottom())
                                : ClientHeight());
    FPlacedFrame = frame;
}

void TForm::RefuseMinimise() {
    if (!IsFixedSize(FBorderStyle) || !isMinimized()) return;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        // A window being shown counts as visible before it is mapped: only what is exposed
        // is on screen.
        const QWindow* window = other->windowHandle();
        if (other != this && window != nullptr && window->isExposed()) return;
    }
    // Once the window system has finished minimising it.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !isMinimized()) return;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    });
}

void TForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    if (FModalLoop != nullptr) FModalLoop->exit();
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    if (event->type() == QEvent::WindowTitleChange) ShowTitle();
    if (event->type() == QEvent::WindowStateChange) RefuseMinimise();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FClientArea != nullptr) {
        FClientArea->setGeometry(Inset(), Inset(), std::max(ClientWidth(), 0),
                                 std::max(ClientHeight(), 0));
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
    if (Inset() > 0) {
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
    const int b = Inset();
    canvas.Brush.Color = FromQColor(palette().color(QPalette::Window));
    canvas.FillRect({0, 0, w, b});
    canvas.FillRect({0, h - b, w, h});
    canvas.FillRect({0, b, b, h - b});
    canvas.FillRect({w - b, b, w, h - b});
    if (!FDialogFrame) return;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBtnShadow;
    canvas.MoveTo(0, 0);
    canvas.LineTo(w - 1, 0);
    canvas.LineTo(w - 1, h - 1);
    canvas.LineTo(0, h - 1);
    canvas.LineTo(0, 0);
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
