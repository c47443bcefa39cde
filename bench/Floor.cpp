// The floor of a spin's cost: a bare Qt Widgets window that repaints its whole client area
// from a ready-made picture every 50 ms with one drawImage and does nothing else. Any Qt
// program that shows a moving picture at the game's rate pays at least this.
// Usage: floor <width> <height> (the client area, in logical pixels)
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

class TFloorWindow : public QWidget {
public:
    TFloorWindow() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Made once per size at the screen's pixel density, so each paint is a plain copy.
        const qreal dpr = devicePixelRatioF();
        const QSize pixels(static_cast<int>(std::ceil(width() * dpr)),
                           static_cast<int>(std::ceil(height() * dpr)));
        if (FPicture.size() != pixels) {
            FPicture = QImage(pixels, QImage::Format_RGB32);
            FPicture.setDevicePixelRatio(dpr);
            QPainter painter(&FPicture);
            painter.fillRect(FPicture.rect(), Qt::black);
            painter.setBrush(Qt::red);
            painter.drawEllipse(QRectF(0, 0, width(), height()).adjusted(8, 8, -8, -8));
        }
        QPainter painter(this);
        painter.drawImage(0, 0, FPicture);
    }

private:
    QImage FPicture;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TFloorWindow window;
    window.move(0, 0);
    window.resize(argc > 2 ? QString(argv[1]).toInt() : 519,
                  argc > 2 ? QString(argv[2]).toInt() : 464);
    window.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &window, [&] { window.repaint(); });
    timer.start(50);
    return QApplication::exec();
}
