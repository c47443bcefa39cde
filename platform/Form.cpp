#include "platform/Form.h"

#include "platform/Accessibility.h"
#include "platform/QtCanvas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#ifdef GYROVANT_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#endif

namespace gyrovant {

namespace {

// How long a shown window waits for the window manager to tell the size of its frame;
// without a window manager, or with one that draws no frame, that never comes.
constexpr qint64 FrameWaitMs = 2000;
constexpr int FramePollMs = 20;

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
    const QWindow* handle = windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

QMargins TForm::Frame() const {
    if (!isVisible()) return FLastFrame;
    const QMargins frame = FrameMargins();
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
    if (!FFrameKnown) FPendingLeft = left;
    MoveOuter(left, Top());
}
void TForm::SetTop(int top) {
    if (!FFrameKnown) FPendingTop = top;
    MoveOuter(Left(), top);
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
}

void TForm::SetWidth(int width) {
    if (!FFrameKnown) FPendingWidth = width;
    const QMargins frame = Frame();
    ResizeClient(ClientExtent(width, frame.left() + frame.right()), ClientHeight());
}

void TForm::SetHeight(int height) {
    if (!FFrameKnown) FPendingHeight = height;
    const QMargins frame = Frame();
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
    const QMargins frame = Frame();
    if (frame.isNull() && FFrameClock.elapsed() < FrameWaitMs) return;
    FFrameTimer.stop();
    FFrameKnown = true;
    std::optional<int> left = std::exchange(FPendingLeft, std::nullopt);
    std::optional<int> top = std::exchange(FPendingTop, std::nullopt);
    std::optional<int> width = std::exchange(FPendingWidth, std::nullopt);
    std::optional<int> height = std::exchange(FPendingHeight, std::nullopt);
    // With no frame at all, everything already took effect as it was set.
    if (frame.isNull()) return;
    // A window manager that placed the frame itself, or code that moved or sized the
    // window meanwhile, is not overruled.
    if (geometry().topLeft() != FPlacedPos) {
        left.reset();
        top.reset();
    }
    if (size() != FPlacedSize) {
        width.reset();
        height.reset();
    }
    if (width || height) {
        ResizeClient(width ? ClientExtent(*width, frame.left() + frame.right()) : ClientWidth(),
                     height ? ClientExtent(*height, frame.top() + frame.bottom()) : ClientHeight());
    }
    if (left || top) MoveOuter(left.value_or(Left()), top.value_or(Top()));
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

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    ShowTitle();
    WatchChildren();
    FormShow();
    // Counted from here: FormShow may run a modal dialog before this window maps.
    if (!FFrameKnown && !FFrameTimer.isActive()) {
        FFrameClock.start();
        FFrameTimer.start(FramePollMs, this);
    }
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    // A window manager may frame the window differently when it maps again.
    FFrameTimer.stop();
    FFrameKnown = false;
}

void TForm::timerEvent(QTimerEvent* event) {
    if (event->timerId() == FFrameTimer.timerId()) {
        CheckFrame();
        return;
    }
    QWidget::timerEvent(event);
}

// Qt hands the window system the application's name for an empty title, which a window
// manager then shows; an empty caption must reach it empty.
void TForm::ShowTitle() {
#ifdef GYROVANT_HAVE_XCB
    if (!windowTitle().isEmpty() || windowHandle() == nullptr) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(windowHandle()->winId());
    const char name[] = "_NET_WM_NAME";
    const char type[] = "UTF8_STRING";
    auto netName = xcb_intern_atom(connection, 0, sizeof name - 1, name);
    auto utf8 = xcb_intern_atom(connection, 0, sizeof type - 1, type);
    xcb_intern_atom_reply_t* netNameReply = xcb_intern_atom_reply(connection, netName, nullptr);
    xcb_intern_atom_reply_t* utf8Reply = xcb_intern_atom_reply(connection, utf8, nullptr);
    if (netNameReply != nullptr && utf8Reply != nullptr) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netNameReply->atom,
                            utf8Reply->atom, 8, 0, "");
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, "");
    std::free(netNameReply);
    std::free(utf8Reply);
    xcb_flush(connection);
#endif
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
