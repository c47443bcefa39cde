#include "platform/QtCanvas.h"

#include "platform/RoundRaster.h"

#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QPolygonF>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

namespace gyrovant {

namespace {

// Aliased Qt rendering samples pixel centres, so a pixel coordinate maps to its centre.
QPointF Centre(int x, int y) {
    return {x + 0.5, y + 0.5};
}

// The edge of a shape given by corners: through the pixels x1 .. x2 - 1 and y1 .. y2 - 1.
QRectF EdgeRect(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return {x1 + 0.5, y1 + 0.5, std::max(x2 - x1 - 1, 0) * 1.0, std::max(y2 - y1 - 1, 0) * 1.0};
}

// Qt caches glyphs up to this size and draws larger ones as outlines, which is slow when
// smoothed; larger text goes through a cache of our own.
constexpr int MaxGlyphCachePixels = 64;

// The painter's factor from logical to device pixels when it only scales, the same both ways,
// and translates; 0 for any other transform.
double PixelScale(const QTransform& t) {
    return t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0 ? t.m11() : 0;
}

// Beyond this a line is left to Qt rather than walked pixel by pixel.
constexpr int MaxExactLine = 1 << 15;

// The arc angle of the ellipse point on the ray from the centre in direction (dx, dy), in
// QPainterPath's terms: degrees, counter-clockwise, measured on the unit circle before the
// ellipse's scaling.
double ArcAngle(double dx, double dy, double a, double b) {
    if (a > 0 && b > 0) {
        dx /= a;
        dy /= b;
    }
    return std::atan2(-dy, dx) * 180 / std::numbers::pi;
}

// Whether the shared pixel core can draw on the image: opaque or premultiplied 32-bit pixels.
bool CanRasterRound(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

TPixelBuffer PixelsOf(QImage& image) {
    return {image.bits(), image.width(), image.height(), image.bytesPerLine()};
}

// The caches of text pictures, each bounded, for text that keeps changing.
constexpr qsizetype MaxTextCacheBytes = 32 << 20;

// A text's picture: in this font (by its key), colour and pixel size.
struct TTextKey {
    QString Font;
    QRgb Color;
    QString Text;
    friend bool operator==(const TTextKey&, const TTextKey&) = default;
    friend size_t qHash(const TTextKey& key, size_t seed) {
        return qHashMulti(seed, key.Font, key.Color, key.Text);
    }
};

} // namespace

// Held texts' pictures, by each picture's identity and place from the first.
struct TQtCanvas::TTextsKey {
    std::array<qint64, MaxHeldTexts> Images{};
    std::array<QPoint, MaxHeldTexts> At{};
    friend bool operator==(const TTextsKey&, const TTextsKey&) = default;
    static_assert(MaxHeldTexts == 4, "the hash below takes every held text");
    friend size_t qHash(const TTextsKey& key, size_t seed) {
        const auto& i = key.Images;
        const auto& a = key.At;
        return qHashMulti(seed, i[0], i[1], i[2], i[3], a[0].x(), a[0].y(), a[1].x(), a[1].y(),
                          a[2].x(), a[2].y(), a[3].x(), a[3].y());
    }
};

TQtCanvas::TQtCanvas(QPaintDevice& device)
    : FOwnPainter(std::make_unique<QPainter>(&device)), FPainter(FOwnPainter.get()) {}

TQtCanvas::TQtCanvas(QPainter& painter) : FPainter(&painter) {}

TQtCanvas::~TQtCanvas() {
    DrawHeld();
}

QFont TQtCanvas::ToQFont(const TFont& font) {
    QFont result(QString::fromLatin1(font.Name.data(), static_cast<qsizetype>(font.Name.size())));
    result.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * 96.0 / 72.0))));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    return result;
}

QPen TQtCanvas::ShapePen() const {
    // Width 0 is Qt's cosmetic one-pixel pen, which keeps thin outlines connected.
    QPen pen(ToQColor(Pen.Color), Pen.Width > 1 ? Pen.Width : 0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void TQtCanvas::FillRect(const TRect& r) {
    DrawHeld();
    if (!FPainter->isActive()) return;
    const QRect rect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    const QColor color = ToQColor(Brush.Color);
    // In a group, an opaque ground under a wheel waits for it: the fan then writes only what
    // its sectors leave of the ground. Only where the rectangle covers whole device pixels,
    // as Qt fills it.
    if (FGroups > 0 && color.alpha() == 255 && DirectImage() != nullptr) {
        const QRectF device = FPainter->deviceTransform().mapRect(QRectF(rect));
        const QRect whole(QPoint(static_cast<int>(std::lround(device.left())),
                                 static_cast<int>(std::lround(device.top()))),
                          QPoint(static_cast<int>(std::lround(device.right())) - 1,
                                 static_cast<int>(std::lround(device.bottom())) - 1));
        if (QRectF(whole.topLeft(), QSizeF(whole.size())) == device) {
            FHeldGround = THeldGround{rect, whole.translated(-FOrigin), color};
            return;
        }
    }
    FPainter->fillRect(rect, color);
}

void TQtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    DrawHeld();
    if (!FPainter->isActive()) return;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    FPainter->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(Brush.Color));

    // The outline as four bands, a reaching outward from the edge and b inward.
    const int w = std::clamp(Pen.Width, 1, 1 << 16);
    const int a = (w - 1) / 2;
    const int b = w - 1 - a;
    const int left = x1 - a, top = y1 - a, right = x2 + a, bottom = y2 + a;
    const int innerLeft = x1 + b + 1, innerTop = y1 + b + 1;
    const int innerRight = x2 - 1 - b, innerBottom = y2 - 1 - b;
    if (right <= left || bottom <= top) return;
    const QColor color = ToQColor(Pen.Color);
    auto band = [&](int l, int t, int r, int bt) {
        if (r > l && bt > t) FPainter->fillRect(QRect(l, t, r - l, bt - t), color);
    };
    if (innerRight <= innerLeft || innerBottom <= innerTop) {
        band(left, top, right, bottom);
        return;
    }
    band(left, top, right, innerTop);
    band(left, innerBottom, right, bottom);
    band(left, innerTop, innerLeft, innerBottom);
    band(innerRight, innerTop, right, innerBottom);
}

void TQtCanvas::DrawRoundPath(const QPainterPath& path) {
    DrawHeld();
    if (!FPainter->isActive()) return;
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    const QPen pen = ShapePen();
    if (!Antialiased) {
        FPainter->setPen(pen);
        FPainter->setBrush(ToQColor(Brush.Color));
        FPainter->drawPath(path);
        return;
    }
    // Smoothing a filled shape, and above all a thick outline, costs many times more than
    // drawing it aliased. Only the edges show the steps: draw the shape and its outline
    // aliased, then trace the outline's edges with a smoothed one-pixel line.
    QPainterPath edges = path;
    FPainter->fillPath(path, ToQColor(Brush.Color));
    if (pen.width() > 1) {
        QPainterPathStroker stroker(pen);
        edges = stroker.createStroke(path);
        FPainter->fillPath(edges, pen.color());
    }
    SmoothEdges(edges, pen.color());
}

QImage* TQtCanvas::DirectImage() const {
    if (FDirectKnown) return FDirect;
    FDirectKnown = true;
    FDirect = nullptr;
    FOrigin = {};
    QPaintDevice* device = FPainter->device();
    const bool plain = device != nullptr && PixelScale(FPainter->deviceTransform()) > 0 &&
                       !FPainter->hasClipping() && FPainter->opacity() == 1.0 &&
                       FPainter->compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!plain) return nullptr;
    if (device->devType() == QInternal::Image) {
        auto* image = static_cast<QImage*>(device);
        if (CanRasterRound(*image)) FDirect = image;
        return FDirect;
    }
    // A window's paint goes to Qt's backing store: through its raster engine onto an image,
    // limited to the region being painted. Written straight into, within that region.
    QPaintEngine* engine = FPainter->paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* target = engine->paintDevice();
    if (target == nullptr || target->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(target);
    if (!CanRasterRound(*image)) return nullptr;
    const QRegion region = engine->systemClip();
    if (region.rectCount() > 1) return nullptr;
    const QRect clip = (region.isEmpty() ? image->rect() : region.boundingRect()) & image->rect();
    if (clip.isEmpty()) return nullptr;
    uchar* bits = image->bits() + clip.top() * image->bytesPerLine() + clip.left() * 4;
    FView = QImage(bits, clip.width(), clip.height(), image->bytesPerLine(), image->format());
    FOrigin = clip.topLeft();
    FDirect = &FView;
    return FDirect;
}

bool TQtCanvas::DrawRoundDirect(const QRectF& rect, double start, double sweep) {
    // Only a circle, and of a pie only a convex one.
    if (!Antialiased || !FPainter->isActive() || rect.width() != rect.height() || sweep > 180) {
        return false;
    }
    QImage* image = DirectImage();
    if (image == nullptr) return false;
    // A scaled painter (a picture kept at the screen's pixel ratio) is drawn in device pixels.
    const QTransform& toDevice = FPainter->deviceTransform();
    const double scale = PixelScale(toDevice);
    auto ray = [](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return TPointF(std::cos(a), -std::sin(a));
    };
    const QPointF centre = toDevice.map(rect.center()) - QPointF(FOrigin);
    TRoundShape shape{.Centre = {centre.x(), centre.y()},
                      .Radius = rect.width() / 2 * scale,
                      .HalfPen = Pen.Width > 1 ? Pen.Width * scale / 2 : 0.5,
                      .Sector = sweep > 0,
                      .From = ray(start),
                      .To = ray(start + sweep),
                      .Fill = ToQColor(Brush.Color).rgb(),
                      .Outline = ToQColor(Pen.Color).rgb()};
    if (FGroups > 0 && shape.Sector) {
        if (!FHeldTexts.empty()) DrawHeld();
        FHeldOn = image;
        FHeld.push_back(shape);
        return true;
    }
    DrawHeld();
    DrawRoundShape(PixelsOf(*image), shape);
    return true;
}

void TQtCanvas::BeginGroup() {
    ++FGroups;
}

void TQtCanvas::EndGroup() {
    if (FGroups > 0 && --FGroups == 0) DrawHeld();
}

void TQtCanvas::DrawHeld() {
    DrawHeldShapes();
    DrawHeldTexts();
}

void TQtCanvas::DrawHeldShapes() {
    const std::optional<THeldGround> ground = std::exchange(FHeldGround, std::nullopt);
    const std::vector<TRoundShape> held = std::exchange(FHeld, {});
    if (held.empty()) {
        if (ground) FPainter->fillRect(ground->Logical, ground->Color);
        return;
    }
    // One fan: pies of one circle and outline, each beginning (clockwise) where the last one
    // ended, the last ending where the first began.
    const TRoundShape& first = held.front();
    auto near = [](TPointF a, TPointF b) {
        return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) < 1e-9;
    };
    // As Qt compares points: equal to within 1e-12 a coordinate.
    auto same = [](TPointF a, TPointF b) {
        return qFuzzyIsNull(a.x() - b.x()) && qFuzzyIsNull(a.y() - b.y());
    };
    bool fan = held.size() >= 2;
    TRoundFan wheel{.Centre = first.Centre,
                    .Radius = first.Radius,
                    .HalfPen = first.HalfPen,
                    .Spokes = {},
                    .Fills = {},
                    .Outline = first.Outline,
                    .Ground = std::nullopt};
    if (ground) {
        const QRect& g = ground->Device;
        wheel.Ground = {TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()},
                        ground->Color.rgb()};
    }
    for (std::size_t i = 0; i < held.size() && fan; ++i) {
        const TRoundShape& pie = held[i];
        const TRoundShape& next = held[(i + 1) % held.size()];
        fan = same(pie.Centre, first.Centre) && pie.Radius == first.Radius &&
              pie.HalfPen == first.HalfPen && pie.Outline == first.Outline &&
              near(next.To, pie.From);
        wheel.Spokes.push_back(pie.To);
        wheel.Fills.push_back(pie.Fill);
    }
    const TPixelBuffer pixels = PixelsOf(*FHeldOn);
    if (fan && DrawRoundFan(pixels, wheel)) return;
    if (ground) FPainter->fillRect(ground->Logical, ground->Color);
    for (const TRoundShape& pie : held) {
        DrawRoundShape(pixels, pie);
    }
}

void TQtCanvas::SmoothEdges(const QPainterPath& edges, const QColor& color) {
    QImage* image = DirectImage();
    // A scaled painter (a picture kept at the screen's pixel ratio) is traced in device pixels.
    const QTransform& toDevice = FPainter->deviceTransform();
    if (image == nullptr) {
        FPainter->setRenderHint(QPainter::Antialiasing, true);
        FPainter->setPen(QPen(color, 0));
        FPainter->setBrush(Qt::NoBrush);
        FPainter->drawPath(edges);
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        return;
    }
    // Qt's smoothed one-pixel lines cost about 30 ns a pixel, which a large wheel's outlines
    // turn into milliseconds; blending straight into the image is several times cheaper.
    const QRgb rgb = color.rgb() | 0xFF000000u;
    // Curves are flattened after the mapping, so they stay within half a device pixel.
    for (const QPolygonF& polygon : edges.toSubpathPolygons(
             toDevice * QTransform::fromTranslate(-FOrigin.x(), -FOrigin.y()))) {
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            SmoothLine(PixelsOf(*image), {polygon[i - 1].x(), polygon[i - 1].y()},
                       {polygon[i].x(), polygon[i].y()}, rgb);
        }
    }
}

void TQtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const QRectF rect = EdgeRect(x1, y1, x2, y2);
    if (DrawRoundDirect(rect, 0, 0)) return;
    QPainterPath path;
    path.addEllipse(rect);
    DrawRoundPath(path);
}

void TQtCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const QRectF rect = EdgeRect(x1, y1, x2, y2);
    // The rays are taken in the same corner coordinates as the bounding rectangle.
    const double cx = (x1 + x2) / 2.0;
    const double cy = (y1 + y2) / 2.0;
    const double a = rect.width() / 2;
    const double b = rect.height() / 2;
    const double start = ArcAngle(x3 - cx, y3 - cy, a, b);
    double sweep = std::fmod(ArcAngle(x4 - cx, y4 - cy, a, b) - start, 360.0);
    if (sweep <= 0) sweep += 360; // the same ray twice: the whole ellipse
    if (DrawRoundDirect(rect, start, sweep)) return;
    QPainterPath path;
    path.moveTo(rect.center());
    path.arcTo(rect, start, sweep);
    path.closeSubpath();
    DrawRoundPath(path);
}

void TQtCanvas::Polygon(const std::vector<TPoint>& points) {
    DrawHeld();
    if (!FPainter->isActive() || points.empty()) return;
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& p : points) {
        polygon << Centre(p.x, p.y);
    }
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->setBrush(ToQColor(Brush.Color));
    if (Pen.Width > 1) {
        FPainter->setPen(ShapePen());
        FPainter->drawPolygon(polygon, Qt::OddEvenFill);
        return;
    }
    // Thin edges are drawn like lines, each covering its start, so every vertex is covered.
    FPainter->setPen(Qt::NoPen);
    FPainter->drawPolygon(polygon, Qt::OddEvenFill);
    const QColor color = ToQColor(Pen.Color);
    for (size_t i = 0; i < points.size(); ++i) {
        ThinLine(points[i], points[(i + 1) % points.size()], color);
    }
    if (points.size() == 1) {
        FPainter->fillRect(QRect(points[0].x, points[0].y, 1, 1), color);
    }
}

void TQtCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    if (w <= 0 || h <= 0) {
        Rectangle(x1, y1, x2, y2);
        return;
    }
    QPainterPath path;
    path.addRoundedRect(EdgeRect(x1, y1, x2, y2), w / 2.0, h / 2.0);
    DrawRoundPath(path);
}

void TQtCanvas::LineTo(int x, int y) {
    DrawHeld();
    const TPoint from = PenPos;
    PenPos = {x, y};
    if (!FPainter->isActive()) return;
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    if (Pen.Width > 1) {
        if (from == PenPos) return;
        FPainter->setPen(ShapePen());
        FPainter->drawLine(Centre(from.x, from.y), Centre(x, y));
        return;
    }
    ThinLine(from, PenPos, ToQColor(Pen.Color));
}

void TQtCanvas::ThinLine(TPoint from, TPoint to, const QColor& color) {
    int dx = std::abs(to.x - from.x);
    int dy = std::abs(to.y - from.y);
    if (dx == 0 && dy == 0) return;
    if (dx > MaxExactLine || dy > MaxExactLine) {
        // As thick in device pixels as a logical pixel is wide.
        const double scale = PixelScale(FPainter->deviceTransform());
        QPen pen(color, 0);
        if (scale > 1) {
            pen.setWidthF(scale);
            pen.setCosmetic(true);
        }
        FPainter->setPen(pen);
        FPainter->drawLine(Centre(from.x, from.y), Centre(to.x, to.y));
        return;
    }
    if (dy == 0 || dx == 0) {
        // The run from the start up to, not including, the end.
        const int left = dy == 0 && to.x < from.x ? to.x + 1 : from.x;
        const int top = dx == 0 && to.y < from.y ? to.y + 1 : from.y;
        FPainter->fillRect(QRect(left, top, std::max(dx, 1), std::max(dy, 1)), color);
        return;
    }
    // Bresenham, stopping one pixel short of the end.
    const bool steep = dy > dx;
    QPolygon pixels;
    pixels.reserve(std::max(dx, dy));
    const int sx = to.x > from.x ? 1 : -1;
    const int sy = to.y > from.y ? 1 : -1;
    dy = -dy;
    int err = dx + dy;
    int px = from.x, py = from.y;
    while (px != to.x || py != to.y) {
        pixels << QPoint(px, py);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    if (FPainter->deviceTransform().type() <= QTransform::TxTranslate) {
        FPainter->setPen(QPen(color, 0));
        FPainter->drawPoints(pixels);
        return;
    }
    // A scaling painter draws a point as one device pixel, which leaves a slanted line dotted
    // and thinner than a straight one: fill each pixel's logical square instead, as straight
    // lines do, joined into runs along the longer axis.
    std::vector<QRect> runs;
    for (const QPoint& p : pixels) {
        if (!runs.empty() && (steep ? p.x() == runs.back().left() : p.y() == runs.back().top())) {
            runs.back() |= QRect(p, QSize(1, 1));
        } else {
            runs.emplace_back(p, QSize(1, 1));
        }
    }
    FPainter->setPen(Qt::NoPen);
    FPainter->setBrush(color);
    FPainter->drawRects(runs.data(), static_cast<int>(runs.size()));
}

void TQtCanvas::UseFont() {
    // The colour goes to the pen: a shadow's black and the text's colour share the font.
    TFont face = Font;
    face.Color = clBlack;
    if (!FFontUsed || *FFontUsed != face || FFontAntialiased != Antialiased) {
        FQFont = ToQFont(Font);
        FQFont.setStyleStrategy(Antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
        FMetrics.emplace(FQFont, FPainter->isActive() ? FPainter->device() : nullptr);
        FFontUsed = face;
        FFontAntialiased = Antialiased;
        // Fonts are sized in pixels, so the measures do not depend on the device. Built from
        // the few settings a canvas font has: QFont::key() costs as much as a label.
        FFontKey = FQFont.family() + QChar(u'|') + QString::number(FQFont.pixelSize()) +
                   QChar(Font.Bold ? u'b' : u'-') + QChar(Font.Italic ? u'i' : u'-') +
                   QChar(Font.Underline ? u'u' : u'-') + QChar(Antialiased ? u'a' : u'-') +
                   QChar(u'|');
        FImageFontPixels = 0;
    }
}

void TQtCanvas::TextOut(int x, int y, const std::string& text) {
    if (!FPainter->isActive()) return;
    UseFont();
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QColor color = ToQColor(Font.Color);
    // Qt's glyph cache counts device pixels: on a picture at pixel ratio 2 a 40-pixel font is
    // 80 pixels. Under a rotation or shear the text is rasterised at its logical size.
    const QTransform& toDevice = FPainter->deviceTransform();
    const double scale = PixelScale(toDevice);
    const int pixels =
        scale > 0 ? static_cast<int>(std::lround(FQFont.pixelSize() * scale)) : FQFont.pixelSize();
    // On a picture we may write to, a text drawn again and again (the wheel's labels, every
    // frame) is cheaper copied from an image of it than laid out glyph by glyph.
    if (pixels <= MaxGlyphCachePixels && (Font.Underline || DirectImage() == nullptr)) {
        DrawHeld();
        FPainter->setFont(FQFont);
        FPainter->setRenderHint(QPainter::TextAntialiasing, Antialiased);
        FPainter->setPen(color);
        if (Font.Underline) {
            FPainter->drawText(QPoint(x, y + FMetrics->ascent()), s);
            return;
        }
        // The glyphs as drawText would place them, without shaping the text again: the same
        // glyphs on the same baseline.
        for (const QGlyphRun& run : Glyphs(s)) {
            const QList<QPointF> positions = run.positions();
            const double baseline = positions.isEmpty() ? 0 : positions.front().y();
            FPainter->drawGlyphRun(QPointF(x, y + FMetrics->ascent() - baseline), run);
        }
        return;
    }
    const TTextImage& image = TextImage(s, color, pixels);
    if (image.Image.isNull()) return;
    if (scale <= 0) {
        DrawHeld();
        FPainter->drawImage(x + image.Offset.x(), y + image.Offset.y(), image.Image);
        return;
    }
    // The image is in device pixels: put it on whole device pixels and copy it one to one.
    const QPointF cell = toDevice.map(QPointF(x, y));
    const QPoint at(static_cast<int>(std::round(cell.x())) + image.Offset.x(),
                    static_cast<int>(std::round(cell.y())) + image.Offset.y());
    if (FGroups > 0 && DirectImage() != nullptr) {
        if (!FHeld.empty() || FHeldTexts.size() == MaxHeldTexts) DrawHeld();
        FHeldTexts.push_back({at, image});
        return;
    }
    DrawHeld();
    DrawDeviceImage(at, image.Image);
}

void TQtCanvas::DrawDeviceImage(QPoint at, const QImage& image) {
    const QTransform& toDevice = FPainter->deviceTransform();
    const double scale = PixelScale(toDevice);
    const QPointF logical((at.x() - toDevice.dx()) / scale, (at.y() - toDevice.dy()) / scale);
    if (scale == 1) {
        FPainter->drawImage(logical, image);
    } else {
        FPainter->drawImage(QRectF(logical, QSizeF(image.size()) / scale), image);
    }
}

void TQtCanvas::DrawHeldTexts() {
    if (FHeldTexts.empty()) return;
    const std::vector<THeldText> held = std::exchange(FHeldTexts, {});
    // One picture of the texts as they lie to one another, blended once. Kept for the whole
    // run, as the texts' own images are; bounded, for texts that keep changing.
    static QHash<TTextsKey, TTextImage> cache;
    static qsizetype cacheBytes = 0;
    TTextsKey key;
    QRect bounds;
    qsizetype inked = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const QImage& image = held[i].Image.Image;
        key.Images[i] = image.cacheKey();
        key.At[i] = held[i].At - held[0].At;
        bounds |= QRect(held[i].At, image.size());
        inked += image.width() * qsizetype(image.height());
    }
    // A text alone, or texts far apart, which would make a large picture of mostly nothing,
    // go on their own.
    if (held.size() == 1 || bounds.width() * qsizetype(bounds.height()) > 4 * inked) {
        for (const THeldText& text : held) {
            DrawDeviceImage(text.At, text.Image.Image);
        }
        return;
    }
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        TTextImage entry;
        entry.Image = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        entry.Image.fill(Qt::transparent);
        {
            QPainter painter(&entry.Image);
            for (const THeldText& text : held) {
                painter.drawImage(text.At - bounds.topLeft(), text.Image.Image);
            }
        }
        entry.Offset = bounds.topLeft() - held[0].At;
        if (cacheBytes + entry.Image.sizeInBytes() > MaxTextCacheBytes) {
            cache.clear();
            cacheBytes = 0;
        }
        cacheBytes += entry.Image.sizeInBytes();
        found = cache.insert(key, entry);
    }
    DrawDeviceImage(held[0].At + found->Offset, found->Image);
}

const TQtCanvas::TTextImage& TQtCanvas::TextImage(const QString& text, const QColor& color,
                                                  int pixels) {
    // Kept for the whole run: the wheel draws the same few labels in the same few colours
    // in every frame. Bounded, for text that keeps changing.
    static QHash<TTextKey, TTextImage> cache;
    static qsizetype cacheBytes = 0;

    if (FImageFontPixels != pixels) {
        FImageFont = FQFont;
        FImageFont.setPixelSize(pixels);
        FImageFontKey = FImageFont.key() + QChar(Antialiased ? u'1' : u'0');
        FImageFontPixels = pixels;
    }
    const TTextKey key{FImageFontKey, color.rgb(), text};
    if (auto found = cache.constFind(key); found != cache.constEnd()) return *found;

    const QFontMetrics metrics(FImageFont, FPainter->device());
    // Room for glyphs that reach outside their cell (italics, overhangs).
    const int pad = pixels / 2 + 2;
    QImage canvas(metrics.horizontalAdvance(text) + 2 * pad,
                  metrics.ascent() + metrics.descent() + 2 * pad,
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setFont(FImageFont);
        painter.setRenderHint(QPainter::TextAntialiasing, Antialiased);
        painter.setPen(color);
        painter.drawText(QPoint(pad, pad + metrics.ascent()), text);
    }
    // Only the inked part is kept, so drawing blends no more than the glyphs.
    QRect inked;
    for (int row = 0; row < canvas.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(row));
        for (int col = 0; col < canvas.width(); ++col) {
            if (qAlpha(line[col]) != 0) {
                inked |= QRect(col, row, 1, 1);
            }
        }
    }
    TTextImage entry;
    if (!inked.isEmpty()) {
        entry.Image = canvas.copy(inked);
        entry.Offset = inked.topLeft() - QPoint(pad, pad);
    }
    if (cacheBytes + entry.Image.sizeInBytes() > MaxTextCacheBytes) {
        cache.clear();
        cacheBytes = 0;
    }
    cacheBytes += entry.Image.sizeInBytes();
    return *cache.insert(key, entry);
}

const QList<QGlyphRun>& TQtCanvas::Glyphs(const QString& text) {
    static QHash<QString, QList<QGlyphRun>> cache;
    constexpr qsizetype MaxCacheEntries = 4096;
    const QString key = FFontKey + text;
    if (auto found = cache.constFind(key); found != cache.constEnd()) return *found;
    if (cache.size() >= MaxCacheEntries) cache.clear();
    QTextLayout layout(text, FQFont, FPainter->device());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return *cache.insert(key, layout.glyphRuns());
}

TSize TQtCanvas::TextExtent(const std::string& text) {
    UseFont();
    // Measuring shapes the text anew each time, and the wheel measures the same few labels in
    // every frame. Bounded, for text that keeps changing.
    static QHash<QString, TSize> cache;
    constexpr qsizetype MaxCacheEntries = 4096;
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QString key = FFontKey + s;
    if (auto found = cache.constFind(key); found != cache.constEnd()) return *found;
    if (cache.size() >= MaxCacheEntries) cache.clear();
    return *cache.insert(
        key, TSize{FMetrics->horizontalAdvance(s), FMetrics->ascent() + FMetrics->descent()});
}

void TQtCanvas::Draw(int x, int y, const QImage& image, bool transparent) {
    DrawHeld();
    if (!FPainter->isActive() || image.isNull()) return;
    if (!transparent) {
        FPainter->drawImage(x, y, image);
        return;
    }
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = masked.pixel(0, masked.height() - 1) & RGB_MASK;
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int col = 0; col < masked.width(); ++col) {
            line[col] = (line[col] & RGB_MASK) == key ? 0 : (line[col] | 0xFF000000u);
        }
    }
    FPainter->drawImage(x, y, masked);
}

} // namespace gyrovant
