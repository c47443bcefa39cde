// The drawing surface under the wheel's load: a full frame of 26 outlined wedges with their
// labels and pegs, aliased and smoothed, at a small window and at 4K.
#include "platform/QtCanvas.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using namespace gyrovant;

void DrawWheel(TCanvas& canvas, int width, int height) {
    constexpr int sectors = 26;
    // The radius is 90% of half the shorter side: a 500 by 400 frame gives 400 * 9 / 10 / 2 = 180,
    // and 3840 by 2160 gives 972.
    const int r = std::min(width, height) * 9 / 10 / 2;
    const int cx = width / 2, cy = height / 2;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, width, height});
    canvas.Font = {.Name = "Arial", .Size = r / 6, .Bold = true, .Color = clWhite};
    // Angles are in degrees, clockwise from the top, because y grows downwards: 0 gives (cx, cy -
    // r) and 90 gives (cx + r, cy).
    auto rim = [&](double a) {
        const double h = a / 360 * 2 * std::numbers::pi;
        return TPoint{cx + static_cast<int>(std::lround(r * std::sin(h))),
                      cy - static_cast<int>(std::lround(r * std::cos(h)))};
    };
    const TColor colours[] = {clRed, RGBColor(255, 128, 0), clYellow, clGreen};
    for (int j = 0; j < sectors; ++j) {
        const TPoint p1 = rim(j * 360.0 / sectors), p2 = rim((j + 1) * 360.0 / sectors);
        canvas.Pen = {clWhite, std::max(r / 30, 1)};
        canvas.Brush.Color = colours[j % 4];
        // The two rim points cut the disc into a narrow wedge and the large remainder, so their
        // order, p2 before p1, decides which part is drawn.
        canvas.Pie(cx - r, cy - r, cx + r, cy + r, p2.x, p2.y, p1.x, p1.y);
    }
    // Labels and pegs wait for a second pass, since a wedge drawn later would cover a peg on the
    // edge it shares.
    for (int j = 0; j < sectors; ++j) {
        const TPoint p1 = rim(j * 360.0 / sectors), p2 = rim((j + 1) * 360.0 / sectors);
        const std::string label(1, static_cast<char>('A' + j));
        const TSize extent = canvas.TextExtent(label);
        // Weights 1, 2 and 2 put the label's middle four fifths of the way from the centre to the
        // midpoint of the two rim points.
        const int x = (cx + 2 * p1.x + 2 * p2.x) / 5 - extent.cx / 2;
        const int y = (cy + 2 * p1.y + 2 * p2.y) / 5 - extent.cy / 2;
        canvas.Font.Color = clBlack;
        canvas.TextOut(x + 1, y - 1, label);
        canvas.TextOut(x - 1, y + 1, label);
        canvas.Font.Color = clWhite;
        canvas.TextOut(x, y, label);
        const int d = r / 64;
        canvas.Pen.Width = 0;
        canvas.Brush.Color = clBlack;
        canvas.Ellipse(p1.x - d, p1.y - d, p1.x + d, p1.y + d);
    }
}

void BM_WheelFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    QImage image(width, height, QImage::Format_RGB32);
    for (auto _ : state) {
        // The canvas is made anew inside the timed loop, so its setup and teardown count towards
        // the frame; the image is allocated once, outside it.
        TQtCanvas canvas(image);
        canvas.Antialiased = state.range(2) != 0;
        DrawWheel(canvas, width, height);
    }
}
BENCHMARK(BM_WheelFrame)
    ->ArgNames({"w", "h", "smooth"})
    ->Args({500, 400, 0})
    ->Args({500, 400, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
