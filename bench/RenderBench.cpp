// The wheel's picture mid-spin, as the main window draws it on every tick: 26 sectors, the
// pointer deflected, no badge, on an opaque off-screen image. The size is the window's, in
// logical pixels; at a device pixel ratio of 2 the picture has four times the pixels and the
// canvas draws through a scaled painter, as on a high-density screen.
#include "game/MainUnit.h"
#include "game/WheelRenderer.h"
#include "platform/QtCanvas.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace gyrovant {
namespace {

void RenderSpinningWheel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool antialiased = state.range(2) != 0;
    const int ratio = static_cast<int>(state.range(3));

    TWheelModel model([](std::int32_t) { return 0; });
    model.Settings.Sectors = 26;
    model.Settings.Alpha = true;
    model.Spinning = true;
    model.Winner = 7;
    model.Angle = 1234.5678L;
    QImage image(width * ratio, height * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);

    for (auto _ : state) {
        // Each frame at a new angle, as during a spin.
        model.Angle += 0.7L;
        model.PointerKick = true;
        TQtCanvas canvas(image);
        canvas.Antialiased = antialiased;
        RenderWheel(canvas, model, width, height);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetLabel(antialiased ? "antialiased" : "aliased");
}

BENCHMARK(RenderSpinningWheel)
    ->ArgNames({"w", "h", "aa", "dpr"})
    ->Args({519, 464, 0, 1})
    ->Args({519, 464, 1, 1})
    ->Args({1920, 1080, 0, 1})
    ->Args({1920, 1080, 1, 1})
    ->Args({3840, 2160, 0, 1})
    ->Args({3840, 2160, 1, 1})
    // The same pixel counts as the two above, at ratio 2.
    ->Args({960, 540, 0, 2})
    ->Args({960, 540, 1, 2})
    ->Args({1920, 1080, 0, 2})
    ->Args({1920, 1080, 1, 2})
    ->Unit(benchmark::kMicrosecond);

// A whole frame as a tick makes it: the main window renders the wheel mid-spin and copies it
// to the window at once, through the platform's backing store.
void PaintMainWindow(benchmark::State& state) {
    TMainForm form;
    form.Timer->SetEnabled(false);
    form.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    form.show();
    QApplication::processEvents();
    TWheelModel& model = form.Model();
    model.Settings.Sectors = 26;
    model.Settings.Alpha = true;
    model.Spinning = true;
    model.Angle = 1234.5678L;
    for (auto _ : state) {
        // Each frame at a new angle, as during a spin.
        model.Angle += 0.7L;
        model.PointerKick = true;
        form.repaint();
    }
}

BENCHMARK(PaintMainWindow)
    ->ArgNames({"w", "h"})
    ->Args({519, 464})
    ->Args({1800, 1000})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace gyrovant
