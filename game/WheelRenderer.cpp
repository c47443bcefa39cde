#include "game/WheelRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gyrovant {

const std::array<TColor, 8> SectorColours = {
    RGBColor(0xFF, 0x00, 0x00), // red
    RGBColor(0xFF, 0x80, 0x00), // orange
    RGBColor(0xFF, 0xFF, 0x00), // yellow
    RGBColor(0x00, 0x80, 0x00), // green
    RGBColor(0x00, 0xC0, 0xC0), // light teal
    RGBColor(0x00, 0x00, 0xFF), // blue
    RGBColor(0x80, 0x00, 0x80), // purple
    RGBColor(0xC0, 0xC0, 0xC0), // silver
};

namespace {

// Where the boundary at wheel angle a (degrees, clockwise from 12 o'clock) meets the rim.
// Only the fraction of a turn counts, so the running angle may grow without bound; the
// arithmetic stays in extended precision and rounds ties to even (the default mode).
TPoint RimPoint(long double a, int cx, int cy, int r) {
    const long double turns = a / 360.0L;
    const long double h = (turns - std::trunc(turns)) * 2.0L * std::numbers::pi_v<long double>;
    return {cx + static_cast<int>(std::nearbyint(r * std::sin(h))),
            cy - static_cast<int>(std::nearbyint(r * std::cos(h)))};
}

TColor SectorColour(int j) {
    return SectorColours[static_cast<std::size_t>(j % 8)];
}

// Sectors past the end of Used (only from a damaged settings file) count as not used.
bool IsUsedSector(const TWheelModel& model, int j) {
    return j >= 0 && static_cast<std::size_t>(j) < model.Used.size() &&
           model.Used[static_cast<std::size_t>(j)];
}

int ShadowOffset(const TCanvas& canvas) {
    return std::max(canvas.Font.Size / 32, 1);
}

// Where a text with its shadow may leave ink: its cell, the shadow's offset, and room for
// glyphs that reach past the cell and for smoothing.
TRect TextBounds(const TCanvas& canvas, int x, int y, TSize extent) {
    const int m = ShadowOffset(canvas) + canvas.Font.Size / 4 + 2;
    return {x - m, y - m, x + extent.cx + m, y + extent.cy + m};
}

TRect Union(const TRect& a, const TRect& b) {
    if (a.Width() <= 0 || a.Height() <= 0) return b;
    if (b.Width() <= 0 || b.Height() <= 0) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

} // namespace

void TextWithShadow(TCanvas& canvas, int x, int y, const std::string& text, TColor colour) {
    const int b = ShadowOffset(canvas);
    canvas.Font.Color = clBlack;
    canvas.TextOut(x + b, y - b, text);
    canvas.TextOut(x - b, y + b, text);
    canvas.Font.Color = colour;
    canvas.TextOut(x, y, text);
}

TRect CentredText(TCanvas& canvas, int x, int y, const std::string& text, TColor colour) {
    const TSize extent = canvas.TextExtent(text);
    TextWithShadow(canvas, x - extent.cx / 2, y - extent.cy / 2, text, colour);
    return TextBounds(canvas, x - extent.cx / 2, y - extent.cy / 2, extent);
}

namespace {

// Where the wheel sits in the client area: its centre and radius.
struct TWheelFrame {
    int cx;
    int cy;
    int r;
};

// The first pass: one wedge per sector, clockwise from the running angle.
void DrawWedges(TCanvas& canvas, const TWheelFrame& f, int n, long double& a, long double step) {
    // Each wedge starts where the last one ended, at the same angle; together they go once
    // round, which the canvas may draw in one pass.
    canvas.BeginGroup();
    TPoint p2 = RimPoint(a, f.cx, f.cy, f.r);
    for (int j = 0; j < n; ++j) {
        const TPoint p1 = p2;
        a += step;
        p2 = RimPoint(a, f.cx, f.cy, f.r);
        canvas.Pen.Color = clWhite;
        canvas.Brush.Color = SectorColour(j);
        canvas.Pen.Width = std::max(f.r / 30, 1);
        // The canvas runs counter-clockwise, so the clockwise wedge P1..P2 is given as P2, P1.
        canvas.Pie(f.cx - f.r, f.cy - f.r, f.cx + f.r, f.cy + f.r, p2.x, p2.y, p1.x, p1.y);
    }
    canvas.EndGroup();
}

// The second pass: each sector's label, then the peg on its leading boundary. Returns where
// the labels are.
TRect DrawLabelsAndPegs(TCanvas& canvas, const TWheelModel& model, const TWheelFrame& f, int n,
                        long double& a, long double step) {
    TRect bounds;
    const bool eliminate = model.Settings.Eliminate;
    const int d = f.r / 64;
    // A label's three texts may be drawn as one.
    canvas.BeginGroup();
    TPoint p2 = RimPoint(a, f.cx, f.cy, f.r);
    for (int j = 0; j < n; ++j) {
        const TPoint p1 = p2;
        a += step;
        p2 = RimPoint(a, f.cx, f.cy, f.r);
        canvas.Pen.Color = clWhite;
        // A won sector shows its label in its own colour: only the shadow stands out.
        const TColor labelColour = eliminate && IsUsedSector(model, j) ? SectorColour(j) : clWhite;
        bounds = Union(bounds, CentredText(canvas, (f.cx + 2 * p1.x + 2 * p2.x) / 5,
                                           (f.cy + 2 * p1.y + 2 * p2.y) / 5, model.SectorLabel(j),
                                           labelColour));
        canvas.Pen.Width = 0;
        canvas.Brush.Color = clBlack;
        canvas.Ellipse(p1.x - d, p1.y - d, p1.x + d, p1.y + d);
    }
    canvas.EndGroup();
    return bounds;
}

// A black triangle outlined in red, its tip on the rim where the pointer sits.
void DrawPointer(TCanvas& canvas, const TWheelFrame& f, bool kick) {
    // Equal offsets right and up put the tip on the diagonal; 100/140 is the rim there.
    static_assert(PointerAngle == 45);
    const int g = f.r * 100 / 140;
    const int px = f.cx + g;
    const int py = f.cy - g;
    const int s = f.r / 8;
    const int k = s / 4;
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = f.r / 32;
    canvas.Brush.Color = clBlack;
    if (kick) {
        canvas.Polygon({{px + k, py + k}, {px + s + k, py - k}, {px - k, py - s + k}});
    } else {
        canvas.Polygon({{px, py}, {px + s, py}, {px, py - s}});
    }
}

void DrawHub(TCanvas& canvas, const TWheelFrame& f) {
    const int h = f.r / 32;
    canvas.Pen.Width = 0;
    canvas.Brush.Color = clBlack;
    canvas.Ellipse(f.cx - h, f.cy - h, f.cx + h, f.cy + h);
}

// The winner's label in a rounded badge at the top right. Returns where it is.
TRect DrawBadge(TCanvas& canvas, const TWheelModel& model, int CW) {
    const std::string text = " " + model.SectorLabel(model.Winner) + " ";
    const TSize extent = canvas.TextExtent(text);
    const int w = extent.cx;
    const int t = extent.cy;
    canvas.Pen.Color = clWhite;
    canvas.Brush.Color = SectorColour(model.Winner);
    canvas.RoundRect(CW - w, 0, CW, t, w / 6, t / 6);
    TextWithShadow(canvas, CW - w, 0, text, clWhite);
    return TextBounds(canvas, CW - w, 0, extent);
}

} // namespace

TRect WheelSquare(int CW, int CH) {
    const int r = std::min(CW, CH) * 9 / 10 / 2;
    // Room for the outlines' pen, the pegs on the rim and smoothing; the pointer and the hub
    // lie inside it.
    const int m = std::max(r / 30, 1) / 2 + r / 64 + 4;
    return {CW / 2 - r - m, CH / 2 - r - m, CW / 2 + r + m + 1, CH / 2 + r + m + 1};
}

TRect RenderWheel(TCanvas& canvas, const TWheelModel& model, int CW, int CH) {
    // One group: the ground under the wheel is written once.
    canvas.BeginGroup();
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, CW, CH});

    const TWheelFrame frame{.cx = CW / 2, .cy = CH / 2, .r = std::min(CW, CH) * 9 / 10 / 2};
    canvas.Font.Name = "Arial";
    canvas.Font.Bold = true;
    canvas.Font.Italic = false;
    canvas.Font.Underline = false;
    canvas.Font.Size = frame.r / 6;

    TRect bounds = WheelSquare(CW, CH);
    const int n = std::min(model.Settings.Sectors, MaxDrawnSectors);
    if (n > 0) {
        const long double step = 360.0L / n;
        // One running angle through both passes: the second pass is a full turn on, which
        // gives the same rim points.
        long double a = model.Angle;
        DrawWedges(canvas, frame, n, a, step);
        bounds = Union(bounds, DrawLabelsAndPegs(canvas, model, frame, n, a, step));
    }
    DrawPointer(canvas, frame, model.PointerKick);
    DrawHub(canvas, frame);
    if (!model.Spinning && model.Winner >= 0) bounds = Union(bounds, DrawBadge(canvas, model, CW));
    canvas.EndGroup();
    return {std::max(bounds.Left, 0), std::max(bounds.Top, 0), std::min(bounds.Right, CW),
            std::min(bounds.Bottom, CH)};
}

} // namespace gyrovant
