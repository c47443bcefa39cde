#pragma once
// Smoothed circles and circular sectors drawn straight into an image, row by row: the shape's
// inside and the solid part of its outline are filled as runs, and only the pixels within
// half a pixel of an edge are blended, by their centre's distance from it. Several times
// cheaper than building, stroking and rasterising the same shape as a path. This is the
// shared pixel core: it draws into any platform's 32-bit pixels, so every platform shows the
// same wheel.

#include "platform/Geometry.h"
#include "platform/PixelBuffer.h"

#include <optional>
#include <utility>
#include <vector>

namespace gyrovant {

struct TRoundShape {
    TPointF Centre; // in the image's pixels; pixel i spans i .. i + 1
    double Radius;  // of the outline's middle
    double HalfPen; // half the outline's width; at least half a pixel
    // A sector runs from the ray From to the ray To, counter-clockwise on the screen, at most
    // half a turn; otherwise the whole disc. Both rays are unit vectors, y downward.
    bool Sector = false;
    TPointF From, To;
    TPixel Fill;
    TPixel Outline;
};

// dst + (src - dst) * a / 256 for a from 0 to 256, two channels at a time; the same for opaque
// and premultiplied pixels since src is opaque.
inline TPixel BlendOpaque(TPixel dst, TPixel src, unsigned a) {
    const unsigned rb = ((dst & 0xFF00FFu) * (256 - a) + (src & 0xFF00FFu) * a) >> 8;
    const unsigned ag = ((dst >> 8) & 0xFF00FFu) * (256 - a) + ((src >> 8) & 0xFF00FFu) * a;
    return (rb & 0xFF00FFu) | (ag & 0xFF00FF00u);
}

// Fills the shape, then draws its outline (with round joins) over it.
void DrawRoundShape(const TPixelBuffer& image, const TRoundShape& shape);

// Sectors of one circle that go once round it, outlined alike: a wheel. Drawn in one pass, each
// row's sectors filled and then the rim and every spoke outlined once, it gives the picture of
// its sectors drawn one by one at a fraction of the cost.
struct TRoundFan {
    TPointF Centre;
    double Radius;
    double HalfPen;
    // Unit vectors in clockwise order on the screen; sector k runs clockwise from spoke k to
    // spoke k + 1 (the last to the first), at most half a turn.
    std::vector<TPointF> Spokes;
    std::vector<TPixel> Fills; // one a sector
    TPixel Outline;
    // A rectangle of the image filled first, if any: its pixels under the sectors are written
    // only once.
    std::optional<std::pair<TRect, TPixel>> Ground;
};

// False, drawing nothing, when the fan is not one: sectors out of order, wider than half a
// turn, or not once round.
bool DrawRoundFan(const TPixelBuffer& image, const TRoundFan& fan);

// Wu's line: along the major axis, each step shares the colour between the two pixels
// nearest the line by distance. The end point is left to the next segment, so a traced
// outline blends each corner once.
void SmoothLine(const TPixelBuffer& image, TPointF from, TPointF to, TPixel color);

} // namespace gyrovant
