#include "controls/Container.h"

namespace gyrovant {

TContainer::TContainer(QWidget* parent) : QWidget(parent) {
    // Not opaque and not filled: Qt paints the parent beneath first.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TContainer::paintEvent(QPaintEvent*) {}

} // namespace gyrovant
