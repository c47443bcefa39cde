#pragma once
// A windowless drawing area whose picture comes from its owner. It takes no presses, so they
// reach the form beneath.

#include "platform/QtCanvas.h"

#include <QWidget>

#include <functional>

namespace gyrovant {

class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void(TPaintBox* sender, TCanvas& canvas)> OnPaint;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        if (!OnPaint) return;
        TQtCanvas canvas(*this);
        OnPaint(this, canvas);
    }
};

} // namespace gyrovant
