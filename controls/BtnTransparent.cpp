/*
 * Draws a see-through push button and turns mouse, keyboard and assistive presses into one
 * sequence: press, OnClick, release. HandleMouseDown lowers the button and raises the others of
 * its group; HandleMouseUp raises it again unless the press set FStayDown. The mouse events run
 * the two halves separately, while Click runs the whole sequence at once. The setters only store a
 * value and schedule a repaint, and paintEvent later draws through Paint and adds the focus mark.
 */
#include "controls/BtnTransparent.h"

#include "platform/Accessibility.h"
#include "platform/QtCanvas.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace gyrovant {

namespace {

// A push button to assistive technology, with the press action the keyboard has.
class TBtnTransparentAccessible : public QAccessibleWidget {
public:
    explicit TBtnTransparentAccessible(TBtnTransparent* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // A latched button reports itself as pressed too, not just one being held.
        state.pressed = Button()->Down();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList(QAccessibleActionInterface::pressAction())
               << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == QAccessibleActionInterface::pressAction()) {
            // Click does its own enabled check, so a disabled button ignores this action.
            Button()->Click();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == QAccessibleActionInterface::pressAction()) return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    // The cast holds because the constructor accepts nothing but a TBtnTransparent.
    TBtnTransparent* Button() const { return static_cast<TBtnTransparent*>(widget()); }
};

} // namespace

TBtnTransparent::TBtnTransparent(QWidget* parent) : QWidget(parent) {
    PresentWidgetsAs<TBtnTransparent, TBtnTransparentAccessible>();
    // Tab reaches the button; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void TBtnTransparent::SetCaption(const std::string& caption) {
    FCaption = caption;
    // Each byte of the caption is read as one Latin-1 character.
    setAccessibleName(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    update();
}

void TBtnTransparent::SetGlyph(const QImage& glyph) {
    // A deep copy: nothing the caller does to its image later reaches ours.
    FGlyph = glyph.copy();
    update();
}

// Sets this button alone: the rest of the group and FStayDown are left as they are.
void TBtnTransparent::SetDown(bool down) {
    FDown = down;
    update();
}

void TBtnTransparent::SetLayout(TButtonLayout layout) {
    FLayout = layout;
    update();
}

void TBtnTransparent::SetGroupIndex(int groupIndex) {
    FGroupIndex = groupIndex;
    update();
}

void TBtnTransparent::SetBevel(int bevel) {
    FBevel = bevel;
    update();
}

void TBtnTransparent::SetFont(const TFont& font) {
    FFont = font;
    update();
}

void TBtnTransparent::HandleMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    // This must read FDown before SetDown changes it. Pressing a raised button with a positive
    // index latches it; pressing a latched one clears FStayDown, so the release lets it come up.
    FStayDown = FGroupIndex > 0 && !FDown;
    SetDown(true);
    if (FGroupIndex == 0 || parentWidget() == nullptr) return;
    // Only direct children of the same parent are searched, so a button inside a nested container
    // is not part of the group.
    for (QObject* child : parentWidget()->children()) {
        auto* other = qobject_cast<TBtnTransparent*>(child);
        if (other != nullptr && other != this && other->FGroupIndex == FGroupIndex) {
            other->SetDown(false);
        }
    }
}

// Runs wherever the button is let go, so a press dragged off the control still ends here, without
// OnClick.
void TBtnTransparent::HandleMouseUp(Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    if (!FStayDown) SetDown(false);
}

void TBtnTransparent::Paint(TCanvas& canvas, int width, int height) const {
    const int w = width;
    const int h = height;
    canvas.Font = FFont;
    if (!isEnabled()) canvas.Font.Color = clGray;

    const TSize extent = canvas.TextExtent(FCaption);
    const int cx = extent.cx;
    const int cy = extent.cy;
    const int gw = FGlyph.width();
    const int gh = FGlyph.height();
    // The gap is needed only between two items; a lone glyph or caption is centred without it.
    const int gap = cx > 0 && gw > 0 ? 4 : 0;
    // Both sizes start as the larger item's; the layout's own axis is then replaced by the sum of
    // the two items and the gap.
    int tw = std::max(cx, gw);
    int th = std::max(cy, gh);
    if (FLayout == blGlyphTop || FLayout == blGlyphBottom) {
        th = gap + cy + gh;
    } else {
        tw = gap + cx + gw;
    }
    // With w = 100, a 40 wide caption and a 16 wide glyph on the left, tw is 60 and ox is 20. The
    // glyph covers 20 to 35 and the caption starts at 100 - 20 - 40 = 40, which leaves the gap of
    // 4. At w = 101 the odd pixel widens the gap.
    const int ox = (w - tw) / 2;
    const int oy = (h - th) / 2;

    // The glyph is drawn as a 24-bit picture whose bottom-left colour is see-through.
    const QImage glyph = FGlyph.convertToFormat(QImage::Format_RGB888);
    auto drawGlyph = [&](int x, int y) {
        if (!glyph.isNull()) canvas.Draw(x, y, glyph, true);
    };
    auto drawCaption = [&](int x, int y) { canvas.TextOut(x, y, FCaption); };

    // The second item is placed from the far side.
    switch (FLayout) {
    case blGlyphLeft:
        drawGlyph(ox, (h - gh) / 2);
        drawCaption(w - ox - cx, (h - cy) / 2);
        break;
    case blGlyphRight:
        drawCaption(ox, (h - cy) / 2);
        drawGlyph(w - ox - gw, (h - gh) / 2);
        break;
    case blGlyphTop:
        drawGlyph((w - gw) / 2, oy);
        drawCaption((w - cx) / 2, h - oy - cy);
        break;
    case blGlyphBottom:
        drawCaption((w - cx) / 2, oy);
        drawGlyph((w - gw) / 2, h - oy - gh);
        break;
    }

    // Rings from the edge inwards: raised when up, sunken when down.
    canvas.Pen.Width = 1;
    // A bevel of 0 or less draws no ring. Only the outermost ring uses clMenuText; those inside it
    // use clBtnShadow for their dark side.
    for (int i = 0; i < FBevel; ++i) {
        TColor topLeft = clBtnHighlight;
        TColor bottomRight = i == 0 ? clMenuText : clBtnShadow;
        if (FDown) {
            topLeft = i == 0 ? clMenuText : clBtnShadow;
            bottomRight = clBtnHighlight;
        }
        canvas.Pen.Color = topLeft;
        canvas.MoveTo(i, h - 1 - i);
        canvas.LineTo(i, i);
        canvas.LineTo(w - 1 - i, i);
        // This path starts on the top-right corner, where the first one ended, so the corner takes
        // the bottom-right colour.
        canvas.Pen.Color = bottomRight;
        canvas.MoveTo(w - 1 - i, i);
        canvas.LineTo(w - 1 - i, h - 1 - i);
        canvas.LineTo(i, h - 1 - i);
    }
}

void TBtnTransparent::Click() {
    if (!isEnabled()) return;
    // A click handler may close and release the button's window.
    QPointer<TBtnTransparent> self(this);
    HandleMouseDown(Qt::LeftButton);
    if (OnClick) OnClick(this);
    // The QPointer becomes null once the widget is destroyed; HandleMouseUp would then work on a
    // dead object.
    if (self == nullptr) return;
    HandleMouseUp(Qt::LeftButton);
}

void TBtnTransparent::paintEvent(QPaintEvent* /*event*/) {
    {
        // The inner block ends this canvas before the QPainter below opens, since Qt allows one
        // active painter on a widget at a time.
        TQtCanvas canvas(*this);
        // Smoothed captions keep their letter spacing at small sizes; the frame stays exact.
        canvas.Antialiased = true;
        Paint(canvas, width(), height());
    }
    if (!hasFocus()) return;
    // The style's focus mark, inside the bevel rings.
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The default bevel of 2 gives an inset of 3, one pixel clear of the rings. A negative bevel
    // counts as 0, so the mark stays inside the widget.
    const int inset = std::max(FBevel, 0) + 1;
    focus.rect = rect().adjusted(inset, inset, -inset, -inset);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void TBtnTransparent::keyPressEvent(QKeyEvent* event) {
    // Other keys go to the base class, which lets them travel on to the parent.
    if (!IsActivationKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Click();
}

void TBtnTransparent::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FPressed = true;
    HandleMouseDown(event->button());
}

void TBtnTransparent::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A click needs both halves: a press that began on this button and a release within its
    // bounds.
    const bool click = FPressed && rect().contains(event->position().toPoint());
    // Cleared before OnClick runs, because this object may no longer exist afterwards.
    FPressed = false;
    // A click handler may close and release the button's window.
    QPointer<TBtnTransparent> self(this);
    if (click && OnClick) OnClick(this);
    if (self == nullptr) return;
    HandleMouseUp(event->button());
}

} // namespace gyrovant
