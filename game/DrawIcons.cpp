// Build-time tool: draws the program's icon in the hicolor theme's sizes from the renderer.
// Usage: gyrovant-icons <output folder>; writes <folder>/<n>x<n>/apps/gyrovant.png.
#include "game/WheelIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Text needs the font machinery of an application, but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QString("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = dir + "/gyrovant.png";
        if (!QDir().mkpath(dir) || !gyrovant::WheelIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
