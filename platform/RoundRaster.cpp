#include "platform/RoundRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gyrovant {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Where a row's line of pixel centres lies in a convex set: from L to R; empty when L > R.
struct TInterval {
    double L = 1;
    double R = 0;
    bool Empty() const { return !(L <= R); }
};

TInterval Meet(TInterval a, TInterval b) {
    return {std::max(a.L, b.L), std::min(a.R, b.R)};
}

// The smallest interval holding both; for the pieces of one convex set, the set's own.
TInterval Hull(TInterval a, TInterval b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.L, b.L), std::max(a.R, b.R)};
}

double Dot(TPointF a, TPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

TInterval DiscRow(TPointF c, double r, double y) {
    const double dy = y - c.y();
    const double h = r * r - dy * dy;
    if (r <= 0 || h < 0) return {};
    const double s = std::sqrt(h);
    return {c.x() - s, c.x() + s};
}

// The half-plane n . (p - o) >= -grow for a unit normal n, ready to be cut by rows: its edge
// crosses the row y at x = o.x + Slope * (y - o.y) - grow / n.x.
class THalfPlane {
public:
    THalfPlane() = default;
    THalfPlane(TPointF n, TPointF o) : FLevel(std::abs(n.x()) < 1e-12), FN(n), FO(o) {
        if (FLevel) return;
        FSlope = -n.y() / n.x();
        FInverse = 1 / n.x();
    }
    TInterval Row(double y, double grow) const {
        if (FLevel) {
            return FN.y() * (y - FO.y()) + grow >= 0 ? TInterval{-Infinity, Infinity} : TInterval{};
        }
        const double x = FO.x() + FSlope * (y - FO.y()) - grow * FInverse;
        return FN.x() > 0 ? TInterval{x, Infinity} : TInterval{-Infinity, x};
    }

private:
    bool FLevel = true;
    TPointF FN, FO;
    double FSlope = 0, FInverse = 0;
};

// A thick segment with round ends: every point within a radius of the segment.
class TCapsule {
public:
    TCapsule(TPointF a, TPointF b)
        : FA(a), FB(b), FLength(std::hypot(b.x() - a.x(), b.y() - a.y())) {
        if (FLength > 0) FDirection = (b - a) / FLength;
        const TPointF n(-FDirection.y(), FDirection.x());
        FSides = {THalfPlane(n, a), THalfPlane(-n, a)};
        FEnds = {THalfPlane(FDirection, a), THalfPlane(-FDirection, b)};
        FTop = std::min(a.y(), b.y());
        FBottom = std::max(a.y(), b.y());
        FSlant = std::abs(n.x());
        if (FSlant > 1e-6) FRun = n.y() / n.x();
    }
    // Where the segment's line crosses the row, and how far a point of the row is from that
    // line per unit of x: its distance is Slant() * |x - Middle(y)|.
    double Middle(double y) const { return FA.x() - FRun * (y - FA.y()); }
    double Slant() const { return FSlant; }
    // Whether, on this row, the capsule of the given radius is the band around the line alone:
    // the band's part of the row lies wholly between the segment's ends.
    bool Band(double y, double radius) const {
        if (FSlant <= 1e-6) return false;
        const double middle = Middle(y);
        const double along = FDirection.x() * (middle - FA.x()) + FDirection.y() * (y - FA.y());
        const double reach = std::abs(FDirection.x()) * radius / FSlant;
        return along - reach >= 0 && along + reach <= FLength;
    }
    double Distance(TPointF p) const {
        const double along = std::clamp(Dot(p - FA, FDirection), 0.0, FLength);
        const double dx = p.x() - FA.x() - FDirection.x() * along;
        const double dy = p.y() - FA.y() - FDirection.y() * along;
        return std::sqrt(dx * dx + dy * dy);
    }
    TInterval Row(double y, double radius) const {
        if (radius <= 0 || y < FTop - radius || y > FBottom + radius) return {};
        TInterval row;
        if (std::abs(y - FA.y()) < radius) row = DiscRow(FA, radius, y);
        if (std::abs(y - FB.y()) < radius) row = Hull(row, DiscRow(FB, radius, y));
        if (FLength > 0) {
            row = Hull(row, Meet(Meet(FSides[0].Row(y, radius), FSides[1].Row(y, radius)),
                                 Meet(FEnds[0].Row(y, 0), FEnds[1].Row(y, 0))));
        }
        return row;
    }

private:
    TPointF FA, FB;
    TPointF FDirection{1, 0};
    double FLength;
    std::array<THalfPlane, 2> FSides, FEnds;
    double FTop, FBottom;
    double FSlant = 0, FRun = 0;
};

// The pixels whose centres lie in the interval, within the row of the given width.
struct TRun {
    long First = 0;
    long Last = -1; // inclusive
    bool Empty() const { return Last < First; }
};

// Inlined: a fan's row asks it for every run it fills.
[[gnu::always_inline]] inline TRun Pixels(TInterval i, long width) {
    if (i.Empty()) return {};
    // Both ends kept within a pixel of the row, where a cast rounds as ceil and floor do.
    const double l = std::max(i.L, -1.0) - 0.5;
    const double r = std::min(i.R, static_cast<double>(width) + 1) - 0.5;
    auto first = static_cast<long>(l);
    if (static_cast<double>(first) < l) ++first;
    auto last = static_cast<long>(r);
    if (static_cast<double>(last) > r) --last;
    return {std::max(first, 0L), std::min(last, width - 1)};
}

// A coverage below 1 as a blending weight out of 256.
unsigned Alpha(double coverage) {
    return static_cast<unsigned>(coverage * 256 + 0.5);
}

void FillRun(TPixel* line, TRun run, TPixel color) {
    if (run.Empty()) return;
    TPixel* p = line + run.First;
    auto n = static_cast<std::size_t>(run.Last - run.First + 1);
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(color));
    for (; n >= 16; n -= 16, p += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), four);
    }
    for (; n >= 4; n -= 4, p += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
    for (; n > 0; --n)
        *p++ = color;
}

// One piece of the outline on one row: it covers the solid runs wholly, and leaves some ink
// on the rest of the touched run, by each pixel's distance from the outline's middle.
template <class TDistance>
void DrawPiece(TPixel* line, double y, TRun touched, TRun solidA, TRun solidB, double pen,
               TPixel color, TDistance distance) {
    if (touched.Empty()) return;
    if (solidB.First < solidA.First) std::swap(solidA, solidB);
    FillRun(line, solidA, color);
    FillRun(line, solidB, color);
    auto edges = [&](long from, long to) {
        for (long x = std::max(from, touched.First); x <= std::min(to, touched.Last); ++x) {
            const double coverage = pen + 0.5 - distance(TPointF(static_cast<double>(x) + 0.5, y));
            if (coverage <= 0) continue;
            const auto a = static_cast<unsigned>(std::min(coverage, 1.0) * 256 + 0.5);
            line[x] = BlendOpaque(line[x], color, a);
        }
    };
    long from = touched.First;
    for (const TRun solid : {solidA, solidB}) {
        if (solid.Empty()) continue;
        edges(from, solid.First - 1);
        from = std::max(from, solid.Last + 1);
    }
    edges(from, touched.Last);
}

// A spoke away from its ends on one row: a straight band around the line that crosses the row
// at middle, where slant turns a distance along the row into one from the line. No square
// roots, and each pixel written once.
void DrawBandRow(TPixel* line, long width, double middle, double slant, double pen, TPixel color) {
    const double reach = pen + 0.5;
    const double across = reach / slant;
    const TRun all = Pixels({middle - across, middle + across}, width);
    // The distance from the line, signed, stepping along the row: the near edge, the solid
    // middle, the far edge.
    double d = slant * (static_cast<double>(all.First) + 0.5 - middle);
    long x = all.First;
    for (; x <= all.Last && reach + d < 1; ++x, d += slant) {
        if (reach + d > 0) line[x] = BlendOpaque(line[x], color, Alpha(reach + d));
    }
    for (; x <= all.Last && d <= reach - 1; ++x, d += slant) {
        line[x] = color;
    }
    for (; x <= all.Last; ++x, d += slant) {
        if (reach - d > 0) line[x] = BlendOpaque(line[x], color, Alpha(reach - d));
    }
}

// How much of a pixel a circle's rim covers, out of 256, by its centre's offset from the
// circle's centre: 256 where it is solid.
unsigned RingWeight(double dx, double dy, double r, double reach) {
    const double coverage = reach - std::abs(std::sqrt(dx * dx + dy * dy) - r);
    return coverage >= 1 ? 256 : coverage > 0 ? Alpha(coverage) : 0;
}

void Put(TPixel* line, long x, unsigned weight, TPixel color) {
    if (weight >= 256) {
        line[x] = color;
    } else if (weight > 0) {
        line[x] = BlendOpaque(line[x], color, weight);
    }
}

// The pixels of a circle's rim on one row: one run where the row only grazes the circle,
// else one either side. Neither is cut to the image.
std::array<TInterval, 2> RingPieces(double yc, TPointF c, double r, double reach) {
    const TInterval outer = DiscRow(c, r + reach, yc);
    if (outer.Empty()) return {};
    const TInterval inner = DiscRow(c, r - reach, yc);
    if (inner.Empty()) return {outer, TInterval{}};
    return {TInterval{outer.L, inner.L}, TInterval{inner.R, outer.R}};
}

// A circle's whole rim on one row: each pixel within reach of the circle, by its centre's
// distance from it.
void DrawRingRow(TPixel* line, long width, double yc, TPointF c, double r, double pen,
                 TPixel color) {
    const double reach = pen + 0.5;
    const double dy = yc - c.y();
    for (const TInterval piece : RingPieces(yc, c, r, reach)) {
        const TRun run = Pixels(piece, width);
        double dx = static_cast<double>(run.First) + 0.5 - c.x();
        for (long x = run.First; x <= run.Last; ++x, dx += 1) {
            Put(line, x, RingWeight(dx, dy, r, reach), color);
        }
    }
}

// A circle's rim with every pixel's weight worked out once: a wheel's rim stays put while the
// wheel turns, and a square root a pixel would cost a tenth of its frame.
class TRingRows {
public:
    bool Fits(TPointF c, double r, double pen) const {
        // Exactly: a rim a hair away has other weights.
        return FBuilt && c == FCentre && r == FRadius && pen == FPen;
    }

    void Build(TPointF c, double r, double pen) {
        FBuilt = true;
        FCentre = c;
        FRadius = r;
        FPen = pen;
        FRows.clear();
        FWeights.clear();
        const double reach = pen + 0.5;
        FTop = static_cast<long>(std::floor(c.y() - r - reach));
        const auto bottom = static_cast<long>(std::ceil(c.y() + r + reach));
        for (long y = FTop; y <= bottom; ++y) {
            const double yc = static_cast<double>(y) + 0.5;
            const double dy = yc - c.y();
            TRow& row = FRows.emplace_back();
            const std::array<TInterval, 2> pieces = RingPieces(yc, c, r, reach);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (pieces[i].Empty()) continue;
                // The run as Pixels gives it on a row wide enough to hold it whole.
                const auto first = static_cast<long>(std::ceil(pieces[i].L - 0.5));
                const auto last = static_cast<long>(std::floor(pieces[i].R - 0.5));
                row.Pieces[i] = {first, last};
                row.Offsets[i] = FWeights.size();
                double dx = static_cast<double>(first) + 0.5 - c.x();
                for (long x = first; x <= last; ++x, dx += 1) {
                    FWeights.push_back(static_cast<std::uint16_t>(RingWeight(dx, dy, r, reach)));
                }
            }
        }
    }

    void Draw(TPixel* line, long width, long y, TPixel color) const {
        if (y < FTop || y - FTop >= static_cast<long>(FRows.size())) return;
        const TRow& row = FRows[static_cast<std::size_t>(y - FTop)];
        for (std::size_t i = 0; i < row.Pieces.size(); ++i) {
            const TRun piece = row.Pieces[i];
            const std::uint16_t* weights = FWeights.data() + row.Offsets[i] - piece.First;
            for (long x = std::max(piece.First, 0L); x <= std::min(piece.Last, width - 1); ++x) {
                Put(line, x, weights[x], color);
            }
        }
    }

private:
    struct TRow {
        std::array<TRun, 2> Pieces;
        std::array<std::size_t, 2> Offsets{};
    };
    bool FBuilt = false;
    TPointF FCentre;
    double FRadius = 0, FPen = 0;
    long FTop = 0;
    std::vector<TRow> FRows;
    std::vector<std::uint16_t> FWeights;
};

// The rim's band on one row, within the row's part of the sector (all of it for a circle).
void DrawRimRow(TPixel* line, long width, double yc, TPointF c, double r, double pen,
                TInterval sector, TPixel color) {
    const double dy = yc - c.y();
    auto distance = [&](TPointF p) {
        const double dx = p.x() - c.x();
        return std::abs(std::sqrt(dx * dx + dy * dy) - r);
    };
    const TInterval outer = DiscRow(c, r + pen + 0.5, yc);
    const TInterval inner = DiscRow(c, r - pen - 0.5, yc);
    TRun solidLeft, solidRight;
    if (pen > 0.5) {
        const TInterval outerSolid = DiscRow(c, r + pen - 0.5, yc);
        const TInterval innerSolid = DiscRow(c, r - pen + 0.5, yc);
        if (innerSolid.Empty()) {
            solidLeft = Pixels(Meet(outerSolid, sector), width);
        } else if (!outerSolid.Empty()) {
            solidLeft = Pixels(Meet({outerSolid.L, innerSolid.L}, sector), width);
            solidRight = Pixels(Meet({innerSolid.R, outerSolid.R}, sector), width);
        }
    }
    if (inner.Empty()) {
        DrawPiece(line, yc, Pixels(Meet(outer, sector), width), solidLeft, solidRight, pen, color,
                  distance);
    } else {
        DrawPiece(line, yc, Pixels(Meet({outer.L, inner.L}, sector), width), solidLeft, TRun{}, pen,
                  color, distance);
        DrawPiece(line, yc, Pixels(Meet({inner.R, outer.R}, sector), width), solidRight, TRun{},
                  pen, color, distance);
    }
}

// A spoke's outline on one row.
void DrawSpokeRow(TPixel* line, long width, double yc, const TCapsule& spoke, double pen,
                  TPixel color) {
    if (spoke.Band(yc, pen + 0.5)) {
        DrawBandRow(line, width, spoke.Middle(yc), spoke.Slant(), pen, color);
        return;
    }
    DrawPiece(line, yc, Pixels(spoke.Row(yc, pen + 0.5), width),
              Pixels(spoke.Row(yc, pen - 0.5), width), TRun{}, pen, color,
              [&spoke](TPointF p) { return spoke.Distance(p); });
}

// The rows of the image whose centres lie from top to bottom.
std::pair<long, long> Rows(const TPixelBuffer& image, double top, double bottom) {
    return {
        std::max(static_cast<long>(std::ceil(top - 0.5)), 0L),
        std::min(static_cast<long>(std::floor(bottom - 0.5)), static_cast<long>(image.Height) - 1)};
}

template <bool Steep>
void SmoothRun(const TPixelBuffer& image, long first, long last, long step, std::int64_t v,
               std::int64_t dv, TPixel color) {
    const long width = image.Width, height = image.Height;
    const long majorSize = Steep ? height : width, minorSize = Steep ? width : height;
    auto plot = [&](long u, long m, unsigned a) {
        if (m < 0 || m >= minorSize) return;
        const long x = Steep ? m : u, y = Steep ? u : m;
        TPixel* pixel = image.Line(y) + x;
        *pixel = BlendOpaque(*pixel, color, a);
    };
    // Only the steps inside the image.
    const long begin = step > 0 ? std::max(first, 0L) : std::min(first, majorSize - 1);
    const long end = step > 0 ? std::min(last, majorSize) : std::max(last, -1L);
    if ((end - begin) * step <= 0) return;
    v += dv * std::abs(begin - first);
    for (long u = begin; u != end; u += step, v += dv) {
        const auto row = static_cast<long>(v >> 16);
        const auto a = static_cast<unsigned>((v >> 8) & 0xFF);
        plot(u, row, 256 - a);
        if (a != 0) plot(u, row + 1, a);
    }
}

} // namespace

void DrawRoundShape(const TPixelBuffer& image, const TRoundShape& shape) {
    if (image.Bits == nullptr || !(shape.Radius >= 0) || !(shape.HalfPen > 0)) return;
    const TPointF c = shape.Centre;
    const double r = shape.Radius;
    const double pen = std::max(shape.HalfPen, 0.5);
    const long width = image.Width;
    if (!shape.Sector) {
        const auto [firstRow, lastRow] = Rows(image, c.y() - r - pen - 1, c.y() + r + pen + 1);
        for (long y = firstRow; y <= lastRow; ++y) {
            TPixel* line = image.Line(y);
            const double yc = static_cast<double>(y) + 0.5;
            FillRun(line, Pixels(DiscRow(c, r, yc), width), shape.Fill);
            DrawRingRow(line, width, yc, c, r, pen, shape.Outline);
        }
        return;
    }
    // Inward normals of the two rays: the inside lies counter-clockwise of From and
    // clockwise of To (on the screen, y downward).
    const TPointF n1(shape.From.y(), -shape.From.x());
    const TPointF n2(-shape.To.y(), shape.To.x());
    const THalfPlane side1(n1, c), side2(n2, c);
    auto inSector = [&](TPointF d) { return Dot(n1, d) >= 0 && Dot(n2, d) >= 0; };
    const std::array<TCapsule, 2> spokes{TCapsule(c, c + shape.From * r),
                                         TCapsule(c, c + shape.To * r)};

    // The rows the rim reaches, and the whole shape.
    double rimTop = std::min(shape.From.y(), shape.To.y()) * r + c.y();
    double rimBottom = std::max(shape.From.y(), shape.To.y()) * r + c.y();
    if (inSector({0, -1})) rimTop = c.y() - r;
    if (inSector({0, 1})) rimBottom = c.y() + r;
    rimTop -= pen + 1;
    rimBottom += pen + 1;
    const auto [firstRow, lastRow] =
        Rows(image, std::min(rimTop, c.y() - pen - 1), std::max(rimBottom, c.y() + pen + 1));
    for (long y = firstRow; y <= lastRow; ++y) {
        TPixel* line = image.Line(y);
        const double yc = static_cast<double>(y) + 0.5;
        const TInterval sector = Meet(side1.Row(yc, 0), side2.Row(yc, 0));
        // Between the apex and the rim, the row's part of the sector lies inside the circle.
        const bool rimRow = yc >= rimTop && yc <= rimBottom;
        FillRun(line, Pixels(rimRow ? Meet(DiscRow(c, r, yc), sector) : sector, width), shape.Fill);

        // The outline: the rim's band and the two spokes. Where pieces meet, their edges blend
        // twice, which only a junction's few pixels show.
        if (rimRow) DrawRimRow(line, width, yc, c, r, pen, sector, shape.Outline);
        for (const TCapsule& spoke : spokes) {
            DrawSpokeRow(line, width, yc, spoke, pen, shape.Outline);
        }
    }
}

namespace {

// Cross(a, b) > 0 when b lies clockwise of a on the screen (y downward), within half a turn.
double Cross(TPointF a, TPointF b) {
    return a.x() * b.y() - a.y() * b.x();
}

// The spokes of a fan that cross the rows on one side of the centre: a run of neighbours,
// since the spokes go round once in order.
struct TSpokeRun {
    int First = 0; // in clockwise order
    int Count = 0;
};

// The run of spokes that point strictly into the half chosen by the sign of their y; nullopt
// when they are not one run (the spokes do not go round in order).
std::optional<TSpokeRun> RunOf(const std::vector<TPointF>& spokes, double sign) {
    const int n = static_cast<int>(spokes.size());
    auto in = [&](int k) { return spokes[static_cast<std::size_t>((k + n) % n)].y() * sign > 0; };
    TSpokeRun run;
    int starts = 0;
    for (int k = 0; k < n; ++k) {
        if (in(k)) ++run.Count;
        if (in(k) && !in(k - 1)) {
            run.First = k;
            ++starts;
        }
    }
    if (run.Count == n || starts > 1) return std::nullopt;
    return run;
}

} // namespace

bool DrawRoundFan(const TPixelBuffer& image, const TRoundFan& fan) {
    const int n = static_cast<int>(fan.Spokes.size());
    if (image.Bits == nullptr || n < 2 || fan.Fills.size() != fan.Spokes.size() ||
        !(fan.Radius >= 0) || !(fan.HalfPen > 0)) {
        return false;
    }
    // Every sector convex and the sectors once round: each spoke clockwise of the last within
    // half a turn, and the sines of the sectors' angles adding up to one turn's worth of angle.
    double turn = 0;
    for (int k = 0; k < n; ++k) {
        const TPointF a = fan.Spokes[static_cast<std::size_t>(k)];
        const TPointF b = fan.Spokes[static_cast<std::size_t>((k + 1) % n)];
        const double sine = Cross(a, b), cosine = Dot(a, b);
        if (sine < 0 || (sine == 0 && cosine < 0)) return false;
        turn += std::atan2(sine, cosine);
    }
    if (std::abs(turn - 2 * std::numbers::pi) > 1e-6) return false;
    const std::optional<TSpokeRun> up = RunOf(fan.Spokes, -1), down = RunOf(fan.Spokes, 1);
    if (!up || !down) return false;

    const TPointF c = fan.Centre;
    const double r = fan.Radius;
    const double pen = std::max(fan.HalfPen, 0.5);
    std::vector<TCapsule> spokes;
    std::vector<double> run; // how far a spoke's crossing moves along a row per row
    std::vector<std::pair<long, long>> spokeRows, bandRows;
    // How far either side of its crossing a spoke's band is sure to be solid, a pixel to
    // spare: the fill leaves that to the band.
    std::vector<double> solid;
    spokes.reserve(static_cast<std::size_t>(n));
    run.reserve(static_cast<std::size_t>(n));
    spokeRows.reserve(static_cast<std::size_t>(n));
    bandRows.reserve(static_cast<std::size_t>(n));
    solid.reserve(static_cast<std::size_t>(n));
    for (const TPointF& s : fan.Spokes) {
        const TCapsule& spoke = spokes.emplace_back(c, c + s * r);
        run.push_back(s.y() != 0 ? s.x() / s.y() : 0);
        const double end = c.y() + s.y() * r;
        const auto [top, bottom] =
            Rows(image, std::min(c.y(), end) - pen - 1, std::max(c.y(), end) + pen + 1);
        spokeRows.emplace_back(top, bottom);
        // The rows between the spoke's ends are a band alone; the rest meet an end.
        auto band = [&](long y) { return spoke.Band(static_cast<double>(y) + 0.5, pen + 0.5); };
        long bandTop = top, bandBottom = bottom;
        while (bandTop <= bottom && !band(bandTop))
            ++bandTop;
        while (bandBottom >= bandTop && !band(bandBottom))
            --bandBottom;
        bandRows.emplace_back(bandTop, bandBottom);
        solid.push_back(spoke.Slant() > 1e-6 ? std::max((pen - 0.5) / spoke.Slant() - 1, 0.0)
                                             : 0.0);
    }
    // Likewise the rim's solid part inside the circle.
    const double filled = pen > 1.5 ? r - pen + 1.5 : r;
    // The sector that holds a direction, for rows no spoke crosses.
    auto sectorOf = [&](TPointF d) {
        for (int k = 0; k < n; ++k) {
            if (Cross(fan.Spokes[static_cast<std::size_t>(k)], d) >= 0 &&
                Cross(d, fan.Spokes[static_cast<std::size_t>((k + 1) % n)]) >= 0) {
                return k;
            }
        }
        return 0;
    };
    // Sector indices stay within one turn either side, so a wrap needs no division.
    auto fill = [&](int k) {
        return fan.Fills[static_cast<std::size_t>(k < 0 ? k + n : k >= n ? k - n : k)];
    };
    const int sectorLeft = sectorOf({-1, 0}), sectorRight = sectorOf({1, 0});
    const int sectorUp = sectorOf({0, -1}), sectorDown = sectorOf({0, 1});

    const long width = image.Width;
    const auto [firstRow, lastRow] = Rows(image, c.y() - r - pen - 1, c.y() + r + pen + 1);
    // Only the painting thread draws; the last wheel's rim is kept for the next frame.
    thread_local TRingRows rim;
    if (!rim.Fits(c, r, pen)) rim.Build(c, r, pen);
    // The ground's rows, and on the fan's rows its pixels either side of the disc.
    // Its first and last pixels, within the image; none when there is no ground.
    struct {
        long left = 0, top = 0, right = -1, bottom = -1;
    } ground;
    if (fan.Ground) {
        const TRect& g = fan.Ground->first;
        ground = {std::max(g.Left, 0), std::max(g.Top, 0), std::min(g.Right, image.Width) - 1L,
                  std::min(g.Bottom, image.Height) - 1L};
    }
    auto groundRun = [&](TPixel* line, long from, long to) {
        FillRun(line, {std::max(from, ground.left), std::min(to, ground.right)},
                fan.Ground->second);
    };
    for (long y = ground.top; y <= ground.bottom; ++y) {
        if (y < firstRow || y > lastRow) groundRun(image.Line(y), ground.left, ground.right);
    }
    for (long y = firstRow; y <= lastRow; ++y) {
        TPixel* line = image.Line(y);
        const double yc = static_cast<double>(y) + 0.5;
        const double dy = yc - c.y();
        const TInterval disc = DiscRow(c, r, yc);
        if (y >= ground.top && y <= ground.bottom) {
            const TRun inside = Pixels(disc, width);
            if (inside.Empty()) {
                groundRun(line, ground.left, ground.right);
            } else {
                groundRun(line, ground.left, inside.First - 1);
                groundRun(line, inside.Last + 1, ground.right);
            }
        }
        const TInterval inner = DiscRow(c, filled, yc);
        if (!inner.Empty()) {
            // Left to right along the row: above the centre that is clockwise, so each spoke
            // crossed leads into its own sector; below, counter-clockwise, into the one before.
            double from = inner.L;
            auto fillTo = [&](double to, int k) {
                if (to > from) {
                    FillRun(line, Pixels({from, std::min(to, inner.R)}, width), fill(k));
                    from = to;
                }
            };
            // Up to spoke k's band, and on past the band's solid middle.
            auto cross = [&](int k, int sector) {
                const auto i = static_cast<std::size_t>(k);
                const double x = c.x() + run[i] * dy;
                const double skip =
                    y >= bandRows[i].first && y <= bandRows[i].second ? solid[i] : 0;
                fillTo(x - skip, sector);
                from = std::max(from, x + skip);
            };
            const TSpokeRun& crossing = dy < 0 ? *up : *down;
            if (dy == 0) {
                fillTo(c.x(), sectorLeft);
                fillTo(inner.R, sectorRight);
            } else if (crossing.Count == 0) {
                fillTo(inner.R, dy < 0 ? sectorUp : sectorDown);
            } else if (dy < 0) {
                int sector = crossing.First - 1;
                for (int i = 0, k = crossing.First; i < crossing.Count; ++i, ++k) {
                    if (k == n) k = 0;
                    cross(k, sector);
                    sector = k;
                }
                fillTo(inner.R, sector);
            } else {
                int k = crossing.First + crossing.Count - 1;
                if (k >= n) k -= n;
                int sector = k;
                for (int i = 0; i < crossing.Count; ++i, --k) {
                    if (k < 0) k += n;
                    cross(k, sector);
                    sector = k - 1;
                }
                fillTo(inner.R, sector);
            }
        }
        rim.Draw(line, width, y, fan.Outline);
    }
    // Then each spoke, down its rows: only outlines lie over a fill, so every pixel sees the
    // same steps as when each row is finished in turn.
    for (int k = 0; k < n; ++k) {
        const TCapsule& spoke = spokes[static_cast<std::size_t>(k)];
        const auto [top, bottom] = spokeRows[static_cast<std::size_t>(k)];
        const auto [bandTop, bandBottom] = bandRows[static_cast<std::size_t>(k)];
        for (long y = top; y <= bottom; ++y) {
            TPixel* line = image.Line(y);
            const double yc = static_cast<double>(y) + 0.5;
            if (y >= bandTop && y <= bandBottom) {
                DrawBandRow(line, width, spoke.Middle(yc), spoke.Slant(), pen, fan.Outline);
            } else {
                DrawSpokeRow(line, width, yc, spoke, pen, fan.Outline);
            }
        }
    }
    return true;
}

void SmoothLine(const TPixelBuffer& image, TPointF from, TPointF to, TPixel color) {
    // Pixel i has its centre at i + 0.5.
    double u0 = from.x() - 0.5, v0 = from.y() - 0.5, u1 = to.x() - 0.5, v1 = to.y() - 0.5;
    const bool steep = std::abs(v1 - v0) > std::abs(u1 - u0);
    if (steep) {
        std::swap(u0, v0);
        std::swap(u1, v1);
    }
    const long first = std::lround(u0);
    const long last = std::lround(u1);
    if (first == last) return;
    const long step = last > first ? 1 : -1;
    const double slope = (v1 - v0) / (u1 - u0);
    // The minor coordinate in 16.16 fixed point.
    const auto v = static_cast<std::int64_t>(
        std::llround((v0 + slope * (static_cast<double>(first) - u0)) * 65536));
    const auto dv =
        static_cast<std::int64_t>(std::llround(slope * static_cast<double>(step) * 65536));
    if (steep) {
        SmoothRun<true>(image, first, last, step, v, dv, color);
    } else {
        SmoothRun<false>(image, first, last, step, v, dv, color);
    }
}

} // namespace gyrovant
