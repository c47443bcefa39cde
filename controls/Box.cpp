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
    const int w = width;
    const int h = height;
    // Light lines inset by one; the dark pass follows and covers them where they meet.
    canvas.Pen.Color = clBtnHighlight;
    if (FLineTop) {
        canvas.MoveTo(1, 1);
        canvas.LineTo(w - 1, 1);
    }
    if (FLineRight) {
        canvas.MoveTo(w - 1, 1);
        canvas.LineTo(w - 1, h - 1);
    }
    if (FLineBottom) {
        canvas.MoveTo(w - 1, h - 1);
        canvas.LineTo(1, h - 1);
    }
    if (FLineLeft) {
        canvas.MoveTo(1, h - 1);
        canvas.LineTo(1, 1);
    }
    canvas.Pen.Color = clBtnShadow;
    if (FLineTop) {
        canvas.MoveTo(0, 0);
        canvas.LineTo(w - 2, 0);
    }
    if (FLineRight) {
        canvas.MoveTo(w - 2, 0);
        canvas.LineTo(w - 2, h - 2);
    }
    if (FLineBottom) {
        canvas.MoveTo(w - 2, h - 2);
        canvas.LineTo(0, h - 2);
    }
    if (FLineLeft) {
        canvas.MoveTo(0, h - 2);
        canvas.LineTo(0, 0);
    }
}

void TBox::paintEvent(QPaintEvent* /*event*/) {
    TQtCanvas canvas(*this);
    Paint(canvas, width(), height());
}

} // namespace gyrovant
