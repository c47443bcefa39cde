#pragma once
// The pixels every implementation draws into: 32-bit 0xAARRGGBB words, opaque or with
// premultiplied alpha, a row Stride bytes after the one before (a Qt image's bits, a Windows
// DIB section's). The shared drawing core writes here, so each platform shows the same
// pixels.

#include <cstddef>
#include <cstdint>

namespace gyrovant {

using TPixel = std::uint32_t;

struct TPixelBuffer {
    unsigned char* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0; // bytes from one row to the next

    TPixel* Line(long y) const { return reinterpret_cast<TPixel*>(Bits + y * Stride); }
};

// A point in pixels with fractions; pixel i spans i .. i + 1.
struct TPointF {
    constexpr TPointF() = default;
    constexpr TPointF(double x, double y) : X(x), Y(y) {}
    constexpr double x() const { return X; }
    constexpr double y() const { return Y; }
    friend constexpr TPointF operator+(TPointF a, TPointF b) { return {a.X + b.X, a.Y + b.Y}; }
    friend constexpr TPointF operator-(TPointF a, TPointF b) { return {a.X - b.X, a.Y - b.Y}; }
    friend constexpr TPointF operator-(TPointF a) { return {-a.X, -a.Y}; }
    friend constexpr TPointF operator*(TPointF a, double f) { return {a.X * f, a.Y * f}; }
    friend constexpr TPointF operator/(TPointF a, double d) { return {a.X / d, a.Y / d}; }
    // Exact: a rim or a centre a hair away has other weights.
    friend constexpr bool operator==(TPointF a, TPointF b) = default;

    double X = 0;
    double Y = 0;
};

} // namespace gyrovant
