#include "controls/EditUpDown.h"

#include "lib/AnsiStringLib.h"
#include "platform/Accessibility.h"
#include "platform/UpDown.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace gyrovant {

namespace {

constexpr int WheelNotch = 120;
// 2^63, the first double above the signed 64-bit range.
constexpr double Int64Limit = 9223372036854775808.0;

// A step from the current value that saturates instead of wrapping past the 32-bit range, so
// Max = INT32_MAX plus one stays at Max rather than wrapping to Min.
std::int32_t AddSaturated(std::int32_t value, std::int64_t delta) {
    const std::int64_t sum = static_cast<std::int64_t>(value) + delta;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Low32(std::int64_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

// The control is one spin button to assistive technology: its value and range, the edit
// box's text, and actions to step it. The edit box and the arrows are its parts, not objects
// of their own.
class TEditUpDownAccessible : public QAccessibleWidget,
                              public QAccessibleValueInterface,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit TEditUpDownAccessible(TEditUpDown* control)
        : QAccessibleWidget(control, QAccessible::SpinBox) {}

    // The widget's text(kind) and the text interface's text(start, end) both stay visible.
    using QAccessibleWidget::text;

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface*>(this);
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        default:
            return QAccessibleWidget::interface_cast(type);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Control()->Edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int index) const override {
        (void)index;
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        (void)child;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        (void)x;
        (void)y;
        return nullptr;
    }

    // Value.
    QVariant currentValue() const override { return Control()->ShownValue(); }
    void setCurrentValue(const QVariant& value) override {
        Control()->ChangeValue(static_cast<std::int32_t>(
            std::clamp<qlonglong>(value.toLongLong(), std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max())));
    }
    QVariant maximumValue() const override { return Control()->Max(); }
    QVariant minimumValue() const override { return Control()->Min(); }
    QVariant minimumStepSize() const override { return 1; }

    // Actions: the arrow keys' steps.
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::increaseAction()
                                                << QAccessibleActionInterface::decreaseAction();
    }
    void doAction(const QString& name) override {
        if (name == QAccessibleActionInterface::increaseAction()) {
            Control()->Step(1);
        } else if (name == QAccessibleActionInterface::decreaseAction()) {
            Control()->Step(-1);
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == QAccessibleActionInterface::increaseAction()) return {QStringLiteral("Up")};
        if (name == QAccessibleActionInterface::decreaseAction()) return {QStringLiteral("Down")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

    // Text: the edit box's.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (QAccessibleTextInterface* text = EditText()) {
            text->selection(selectionIndex, startOffset, endOffset);
        }
    }
    int selectionCount() const override {
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->selectionCount() : 0;
    }
    void addSelection(int startOffset, int endOffset) override {
        if (QAccessibleTextInterface* text = EditText()) text->addSelection(startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (QAccessibleTextInterface* text = EditText()) text->removeSelection(selectionIndex);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (QAccessibleTextInterface* text = EditText()) {
            text->setSelection(selectionIndex, startOffset, endOffset);
        }
    }
    int cursorPosition() const override {
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->cursorPosition() : 0;
    }
    void setCursorPosition(int position) override {
        if (QAccessibleTextInterface* text = EditText()) text->setCursorPosition(position);
    }
    QString text(int startOffset, int endOffset) const override {
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->text(startOffset, endOffset) : QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = -1;
        QAccessibleTextInterface* text = EditText();
        return text != nullptr
                   ? text->textBeforeOffset(offset, boundaryType, startOffset, endOffset)
                   : QString();
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = -1;
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->textAfterOffset(offset, boundaryType, startOffset, endOffset)
                               : QString();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override {
        *startOffset = *endOffset = -1;
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->textAtOffset(offset, boundaryType, startOffset, endOffset)
                               : QString();
    }
    int characterCount() const override {
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->characterCount() : 0;
    }
    QRect characterRect(int offset) const override {
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->characterRect(offset) : QRect();
    }
    int offsetAtPoint(const QPoint& point) const override {
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->offsetAtPoint(point) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        if (QAccessibleTextInterface* text = EditText())
            text->scrollToSubstring(startIndex, endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        QAccessibleTextInterface* text = EditText();
        return text != nullptr ? text->attributes(offset, startOffset, endOffset) : QString();
    }

    // Editable text: typing into the edit box.
    void deleteText(int startOffset, int endOffset) override {
        if (QAccessibleEditableTextInterface* text = EditableText()) {
            text->deleteText(startOffset, endOffset);
        }
    }
    void insertText(int offset, const QString& text) override {
        if (QAccessibleEditableTextInterface* editable = EditableText()) {
            editable->insertText(offset, text);
        }
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (QAccessibleEditableTextInterface* editable = EditableText()) {
            editable->replaceText(startOffset, endOffset, text);
        }
    }

private:
    TEditUpDown* Control() const { return static_cast<TEditUpDown*>(widget()); }
    QAccessibleInterface* Edit() const {
        return QAccessible::queryAccessibleInterface(Control()->Edit());
    }
    QAccessibleTextInterface* EditText() const {
        QAccessibleInterface* edit = Edit();
        return edit != nullptr ? edit->textInterface() : nullptr;
    }
    QAccessibleEditableTextInterface* EditableText() const {
        QAccessibleInterface* edit = Edit();
        return edit != nullptr ? edit->editableTextInterface() : nullptr;
    }
};

} // namespace

TEditUpDown::TEditUpDown(QWidget* parent) : TContainer(parent) {
    PresentWidgetsAs<TEditUpDown, TEditUpDownAccessible>();
    FEdit = new QLineEdit(this);
    // Every key costs the edit box the length of its text: without a bound, typing thousands
    // of digits would take quadratic time. No number the control reads needs more.
    FEdit->setMaxLength(MaxTextLength);
    FEdit->installEventFilter(this);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });

    FSpin = new TUpDown(this);
    FSpin->SetRange(-1, 1);
    FSpin->installEventFilter(this);
    FSpin->OnChanging = [this](int proposedPosition) { return SpinChanging(proposedPosition); };

    // The edit box takes the focus for the control; the arrows take none.
    setFocusProxy(FEdit);
    setFocusPolicy(FEdit->focusPolicy());
    PresentAsPartOf(FEdit, this);
    PresentAsPartOf(FSpin, this);
    UpdateText();
}

void TEditUpDown::SetMin(std::int32_t value) {
    FMin = value;
    UpdateText();
}

void TEditUpDown::SetMax(std::int32_t value) {
    FMax = value;
    UpdateText();
}

void TEditUpDown::SetScale(std::int32_t value) {
    FScale = value;
    UpdateText();
}

void TEditUpDown::SetDecimals(std::int32_t value) {
    FDecimals = value;
    UpdateText();
}

void TEditUpDown::SetHex(bool value) {
    FHex = value;
    UpdateText();
}

std::int32_t TEditUpDown::Value() {
    CommitText();
    return FValue;
}

void TEditUpDown::SetValue(std::int32_t value) {
    FValue = value;
    UpdateText();
}

void TEditUpDown::UpdateText() {
    FUpdating = true;
    if (FValue < FMin) FValue = FMin;
    if (FValue > FMax) FValue = FMax;
    // Wrapping product, computed unsigned so that it is defined.
    std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(FValue) *
                                               static_cast<std::uint32_t>(FScale));
    if (OnCalculate) n = OnCalculate(n);
    std::string text;
    if (FHex) {
        text = UIntToHexPadded(static_cast<std::uint32_t>(n),
                               (std::bit_width(static_cast<std::uint32_t>(FMax)) + 3) / 4);
    } else {
        // The formatter handles at most 9 places.
        text = FixedToText(n, std::clamp(FDecimals, 0, 9));
    }
    FEdit->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    FTextModified = false;
    FUpdating = false;
    if (FValue != FToldValue) {
        FToldValue = FValue;
        QAccessibleValueChangeEvent changed(this, FValue);
        QAccessible::updateAccessibility(&changed);
    }
}

void TEditUpDown::ValueChanged() {
    UpdateText();
    if (OnChange) OnChange(this);
}

// Scale 0 is not a valid setting; reading back then divides by 1 rather than trapping. The
// one quotient that overflows (minimum divided by -1) wraps.
std::int64_t TEditUpDown::DivScale64(std::int64_t n) const {
    if (FScale == 0) return n;
    if (FScale == -1) return static_cast<std::int64_t>(0u - static_cast<std::uint64_t>(n));
    return n / FScale;
}

// The hexadecimal reader's 32 bits are unsigned; the quotient's low 32 bits are the value.
std::int32_t TEditUpDown::HexDivScale(std::uint32_t n) const {
    return Low32(DivScale64(static_cast<std::int64_t>(n)));
}

// The low 32 bits of f truncated and divided by Scale. A number beyond the 64-bit range has no
// low bits worth keeping: it saturates into the 32-bit range instead, so that a huge typed
// number lands on Max (or Min). NaN reads as 0.
std::int32_t TEditUpDown::DecimalToValue(double f) const {
    if (std::isnan(f)) return 0;
    if (f >= Int64Limit || f < -Int64Limit) {
        const bool negative = (f < 0) != (FScale < 0);
        return negative ? std::numeric_limits<std::int32_t>::min()
                        : std::numeric_limits<std::int32_t>::max();
    }
    return Low32(DivScale64(static_cast<std::int64_t>(f)));
}

void TEditUpDown::CommitText() {
    if (FTextModified) {
        const QByteArray bytes = FEdit->text().toLatin1();
        const std::string t(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        int cursor = 1;
        if (t.empty()) {
            FValue = FMin;
        } else if (FHex) {
            FValue = HexDivScale(ParseHex(t, cursor));
        } else if (t[0] == '$') {
            cursor = 2;
            FValue = HexDivScale(ParseHex(t, cursor));
        } else if (PosTextFrom(1, "0x", t) == 1) {
            cursor = 3;
            FValue = HexDivScale(ParseHex(t, cursor));
        } else {
            double f = ParseFloat(t, cursor);
            // Once f is 0, infinite or NaN more places change nothing.
            for (int i = 0; i < FDecimals && std::isfinite(f) && f != 0.0; ++i) {
                f = f * 10.0;
            }
            // Rounded to the nearest whole number, half up, on both sides of zero: truncating
            // f + 0.5 would read the control's own "-5" back as -4.
            if (!OnCalculate) SetValue(DecimalToValue(std::floor(f + 0.5)));
        }
        ValueChanged();
    }
    FTextModified = false;
}

void TEditUpDown::Step(int delta) {
    CommitText();
    FValue = AddSaturated(FValue, delta);
    ValueChanged();
}

void TEditUpDown::ChangeValue(std::int32_t value) {
    FTextModified = false;
    FValue = value;
    ValueChanged();
}

void TEditUpDown::EditKeyDown(int& key) {
    FSelectOnClick = false;
    if (key != Qt::Key_Up && key != Qt::Key_Down) return;
    Step(key == Qt::Key_Up ? 1 : -1);
    FEdit->selectAll();
    key = 0;
}

void TEditUpDown::EditChange() {
    if (!FUpdating) FTextModified = true;
}

// However the edit box is entered (Tab, a click, its window becoming active with the focus
// already in it), typing replaces the whole number rather than adding to it.
void TEditUpDown::EditEnter() {
    FSelectOnClick = true;
    FEdit->selectAll();
}

void TEditUpDown::EditClick() {
    if (FSelectOnClick) FEdit->selectAll();
    FSelectOnClick = false;
}

bool TEditUpDown::SpinChanging(int proposedPosition) {
    FValue = AddSaturated(Value(), proposedPosition);
    ValueChanged();
    FEdit->setFocus(Qt::OtherFocusReason);
    // Refused: the arrows stay at position 0, so neither ever reaches a limit of its own.
    return false;
}

void TEditUpDown::WheelUp() {
    SetValue(AddSaturated(Value(), 1));
}

void TEditUpDown::WheelDown() {
    SetValue(AddSaturated(Value(), -1));
}

void TEditUpDown::HandleWheel(QWheelEvent* event) {
    FWheelDelta += event->angleDelta().y();
    while (FWheelDelta >= WheelNotch) {
        FWheelDelta -= WheelNotch;
        WheelUp();
    }
    while (FWheelDelta <= -WheelNotch) {
        FWheelDelta += WheelNotch;
        WheelDown();
    }
    event->accept();
}

void TEditUpDown::wheelEvent(QWheelEvent* event) {
    HandleWheel(event);
}

bool TEditUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FSpin) {
        if (event->type() == QEvent::Wheel) {
            HandleWheel(static_cast<QWheelEvent*>(event));
            return true;
        }
        return false;
    }
    if (watched != FEdit) return false;

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        EditKeyDown(key);
        if (key == 0) {
            keyEvent->accept();
            return true;
        }
        return false;
    }
    case QEvent::FocusIn:
        // Coming back from the edit box's own context menu is not a new entry.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) EditEnter();
        return false;
    case QEvent::FocusOut: {
        // Only a move to another control commits, not a pop-up or another window taking over.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) CommitText();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouseEvent = static_cast<QMouseEvent*>(event);
        // A click is a left press and release inside the edit box.
        if (mouseEvent->button() == Qt::LeftButton &&
            FEdit->rect().contains(mouseEvent->position().toPoint())) {
            EditClick();
        }
        return false;
    }
    case QEvent::Wheel:
        HandleWheel(static_cast<QWheelEvent*>(event));
        return true;
    default:
        return false;
    }
}

void TEditUpDown::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    LayoutChildren();
}

void TEditUpDown::resizeEvent(QResizeEvent* event) {
    TContainer::resizeEvent(event);
    LayoutChildren();
}

void TEditUpDown::LayoutChildren() {
    if (FSpin == nullptr) return;
    const int w = width();
    const int h = height();
    const int spinWidth = FSpin->sizeHint().width();
    FSpin->setGeometry(w - spinWidth, 0, spinWidth, h);
    if (FEdit == nullptr) return;
    const int editHeight = FEdit->sizeHint().height();
    FEdit->setGeometry(0, (h - editHeight) / 2, std::max(0, w - spinWidth - 1), editHeight);
}

QSize TEditUpDown::sizeHint() const {
    const QSize edit = FEdit->sizeHint();
    const QSize spin = FSpin->sizeHint();
    return {edit.width() + 1 + spin.width(), std::max(edit.height(), spin.height())};
}

} // namespace gyrovant
