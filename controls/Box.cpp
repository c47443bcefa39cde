/*
 * Draws the chosen edges of a box as a light and a dark line side by side. Each setter stores its
 * flag and schedules a repaint; paintEvent then opens a canvas on the widget and passes it to
 * Paint, which reads the four flags.
 */
#include "controls/Box.h"

#include "platform/QtCanvas.h"

namespace gyrovant {

TBox::TBox(QWidget* parent) : QWidget(parent) {}

void TBox::SetLineTop(bool value) {
    FLineTop = value;
    update();
}

void TBox::SetLineBottom(bool value) {
    FLineBottom = value;
    update();
}

void TBox::SetLineLeft(bool value) {
    FLineLeft = value;
    update();
}

void TBox::SetLineRight(bool value) {
    FLineRight = value;
    update();
}

void TBox::Paint(TCanvas& canvas, int width, int height) const {
    // One pass per colour: the light lines inset by one, then the dark ones, which cover the
    // light where they meet.
    const auto pass = [&](TColor colour, int near, int farX, int farY) {
        canvas.Pen.Color = colour;
        const auto line = [&](bool on, int x1, int y1, int x2, int y2) {
            if (!on) return;
            canvas.MoveTo(x1, y1);
            canvas.LineTo(x2, y2);
        };
        line(FLineTop, near, near, farX, near);
        line(FLineRight, farX, near, farX, farY);
        line(FLineBottom, farX, farY, near, farY);
        line(FLineLeft, near, farY, near, near);
    };
    // At width 100 the light right edge lies at x = 99 and the dark one at x = 98, so both fit
    // inside.
    pass(clBtnHighlight, 1, width - 1, height - 1);
    pass(clBtnShadow, 0, width - 2, height - 2);
}

void TBox::paintEvent(QPaintEvent* /*event*/) {
    TQtCanvas canvas(*this);
    Paint(canvas, width(), height());
}

} // namespace gyrovant
