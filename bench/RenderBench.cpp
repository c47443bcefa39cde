// The wheel's picture mid-spin, as the main window draws it on every tick: 26 sectors, the
// pointer deflected, no badge, on an opaque off-screen image.
#include "game/WheelRenderer.h"
#include "platform/QtCanvas.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace gyrovant {
namespace {

void RenderSpinningWheel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool antialiased = state.range(2) != 0;

    TWheelModel model([](std::int32_t) { return 0; });
    model.Settings.Sectors = 26;
    model.Settings.Alpha = true;
    model.Spinning = true;
    model.Winner = 7;
    model.Angle = 1234.5678L;
    QImage image(width, height, QImage::Format_RGB32);

    for (auto _ : state) {
        model.PointerKick = true;
        TQtCanvas canvas(image);
        canvas.Antialiased = antialiased;
        RenderWheel(canvas, model, width, height);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetLabel(antialiased ? "antialiased" : "aliased");
}

BENCHMARK(RenderSpinningWheel)
    ->ArgNames({"w", "h", "aa"})
    ->Args({519, 464, 0})
    ->Args({519, 464, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace gyrovant
