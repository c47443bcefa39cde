/*
 * Paints two stacked arrow buttons and turns mouse presses into position changes. A press steps
 * once and starts FRepeatTimer, whose timeouts go through the same Step, where the new position is
 * clamped, offered to OnChanging and stored. FPressed ties the parts together: it picks the sunken
 * arrow, refuses a second press and tells the repeat which way to go. Release, sliding off,
 * disabling and hiding end the repeat through StopRepeat.
 */
#include "platform/UpDown.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace gyrovant {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), FRepeatTimer(new QTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(FRepeatTimer, &QTimer::timeout, this, &TUpDown::RepeatStep);
}

// A reversed range leaves the value alone, because std::clamp needs ordered bounds: in 0..100 a
// value of 120 becomes 100, in 10..5 it stays 120.
int TUpDown::ClampToRange(int value) const {
    if (FMin <= FMax) return std::clamp(value, FMin, FMax);
    return value;
}

void TUpDown::SetMin(int value) {
    SetRange(value, FMax);
}

void TUpDown::SetMax(int value) {
    SetRange(FMin, value);
}

// Both bounds are stored before clamping, so going from 0..100 to 200..300 moves position 50
// straight to 200. OnChanging is not asked.
void TUpDown::SetRange(int min, int max) {
    FMin = min;
    FMax = max;
    FPosition = ClampToRange(FPosition);
    update();
}

void TUpDown::SetPosition(int value) {
    FPosition = ClampToRange(value);
    update();
}

QSize TUpDown::sizeHint() const {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {extent, 2 * extent};
}

QSize TUpDown::minimumSizeHint() const {
    return sizeHint();
}

// The lower arrow gets the odd row: at height 33 the upper has 16 rows and the lower 17.
QRect TUpDown::ArrowRect(TArrow arrow) const {
    const int half = height() / 2;
    if (arrow == TArrow::Up) return {0, 0, width(), half};
    if (arrow == TArrow::Down) return {0, half, width(), height() - half};
    return {};
}

TUpDown::TArrow TUpDown::ArrowAt(const QPoint& pos) const {
    if (ArrowRect(TArrow::Up).contains(pos)) return TArrow::Up;
    if (ArrowRect(TArrow::Down).contains(pos)) return TArrow::Down;
    return TArrow::None;
}

void TUpDown::Step(TArrow arrow) {
    // Counted in 64 bits, so that a step up from the largest int does not overflow before the
    // clamp.
    const std::int64_t delta = arrow == TArrow::Up ? 1 : -1;
    std::int64_t proposed = static_cast<std::int64_t>(FPosition) + delta;
    if (FMin <= FMax) proposed = std::clamp<std::int64_t>(proposed, FMin, FMax);
    if (proposed == FPosition) return;
    const int position = static_cast<int>(proposed);
    if (OnChanging && !OnChanging(position)) return;
    FPosition = position;
    update();
}

void TUpDown::RepeatStep() {
    if (FPressed == TArrow::None) {
        StopRepeat();
        return;
    }
    if (FFirstRepeat) {
        // After the initial delay the repeats run at the style's rate.
        FFirstRepeat = false;
        FRepeatTimer->start(
            style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this));
    }
    Step(FPressed);
}

void TUpDown::StopRepeat() {
    FRepeatTimer->stop();
    if (FPressed != TArrow::None) {
        FPressed = TArrow::None;
        update();
    }
}

void TUpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FPressed != TArrow::None) {
        event->ignore();
        return;
    }
    const TArrow arrow = ArrowAt(event->position().toPoint());
    if (arrow == TArrow::None) return;
    FPressed = arrow;
    FFirstRepeat = true;
    update();
    // The timer starts before the step: if OnChanging disables or hides the control, StopRepeat
    // then has a running timer to stop.
    FRepeatTimer->start(
        style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this));
    Step(arrow);
}

void TUpDown::mouseMoveEvent(QMouseEvent* event) {
    // Sliding off the pressed arrow ends the repeat, as with the style's own spin boxes.
    if (FPressed != TArrow::None && ArrowAt(event->position().toPoint()) != FPressed) {
        StopRepeat();
    }
}

void TUpDown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) StopRepeat();
}

void TUpDown::changeEvent(QEvent* event) {
    // A disabled widget gets no mouse release, so a held arrow would otherwise keep stepping.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) StopRepeat();
    QWidget::changeEvent(event);
}

void TUpDown::hideEvent(QHideEvent* event) {
    StopRepeat();
    QWidget::hideEvent(event);
}

void TUpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const TArrow arrow : {TArrow::Up, TArrow::Down}) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = ArrowRect(arrow);
        // Focus and hover describe the whole widget; left in, they would show on both arrows.
        button.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        const bool down = FPressed == arrow;
        button.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);

        QStyleOption glyph = button;
        glyph.rect = button.rect.adjusted(2, 1, -2, -1);
        if (down) {
            glyph.rect.translate(
                style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &button, this),
                style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &button, this));
        }
        style()->drawPrimitive(arrow == TArrow::Up ? QStyle::PE_IndicatorArrowUp
                                                   : QStyle::PE_IndicatorArrowDown,
                               &glyph, &painter, this);
    }
}

} // namespace gyrovant
