/*
 * Draws a small resting wheel with the ordinary wheel renderer, then copies it through a circular
 * clip onto a transparent picture, which it returns.
 */
#include "game/WheelIcon.h"

#include "game/WheelRenderer.h"
#include "model/WheelModel.h"
#include "platform/QtCanvas.h"

#include <QPainter>
#include <QPainterPath>

namespace gyrovant {

QImage WheelIconImage(int size) {
    TWheelModel model([](std::int32_t) { return 0; });
    model.Settings.Sectors = 8;
    model.Settings.Alpha = true;
    // Eight sectors are 45 degrees each, so starting at 22.5 makes sector 0 span 22.5 to 67.5,
    // centred under the pointer at 45.
    model.Angle = 22.5L;
    QImage picture(size, size, QImage::Format_RGB32);
    {
        TQtCanvas canvas(picture);
        canvas.Antialiased = true;
        RenderWheel(canvas, model, size, size);
    }
    // Only the wheel, not the black ground around it.
    QImage rounded(size, size, QImage::Format_ARGB32);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setClipPath(circle);
    painter.drawImage(0, 0, picture);
    painter.end();
    return rounded;
}

} // namespace gyrovant
