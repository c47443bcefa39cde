// Start-up and shut-down order: the settings are loaded before the application object
// exists and written only after every window has been destroyed.
#include "dialogs/AboutUnit.h"
#include "dialogs/SetupUnit.h"
#include "game/MainUnit.h"
#include "game/WheelRenderer.h"
#include "platform/Form.h"
#include "platform/QtCanvas.h"
#include "settings/INIUnit.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <memory>

namespace {

// The program's icon is a small picture of the wheel itself, at rest on sector A.
QIcon WheelIcon() {
    using namespace gyrovant;
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        TWheelModel model([](std::int32_t) { return 0; });
        model.Settings.Sectors = 8;
        model.Settings.Alpha = true;
        model.Angle = 22.5L;
        QImage picture(size, size, QImage::Format_RGB32);
        {
            TQtCanvas canvas(picture);
            canvas.Antialiased = true;
            RenderWheel(canvas, model, size, size);
        }
        // Only the wheel, not the black ground around it.
        QImage rounded(size, size, QImage::Format_ARGB32_Premultiplied);
        rounded.fill(Qt::transparent);
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, size, size).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setClipPath(circle);
        painter.drawImage(0, 0, picture);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(rounded));
    }
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    using namespace gyrovant;
    InitSettings();
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName("Gyrovant");
        InstallFontSubstitutions();
        // Drawing the icon at six sizes costs more than a window: it comes once the event loop
        // runs, so the New Game dialog shows first and takes the icon a moment later.
        QTimer::singleShot(0, [] { QApplication::setWindowIcon(WheelIcon()); });

        auto mainForm = std::make_unique<TMainForm>();
        auto setupForm = std::make_unique<TSetupForm>(mainForm->Model().Settings);
        SetupForm = setupForm.get();
        auto aboutForm = std::make_unique<TAboutForm>();
        AboutForm = aboutForm.get();

        mainForm->show();
        result = QApplication::exec();

        mainForm.reset();
        SetupForm = nullptr;
        setupForm.reset();
        AboutForm = nullptr;
        aboutForm.reset();
    }
    FinalizeSettings();
    return result;
}
