#pragma once
// The drawing surface over QPainter, on any paint device (an off-screen QImage or a widget).
//
// Pixel rules: a shape given by corners (x1,y1)-(x2,y2) has its edge through the pixels x1
// and x2 - 1 (and y1, y2 - 1); the pen is centred on that edge, so a one-pixel pen on
// Rectangle(0,0,10,10) covers x 0..9. Pen widths 0 and 1 both draw one-pixel lines. With
// Antialiased set, ellipses, pies, rounded rectangles and text are smoothed; lines,
// rectangles and polygons always stay pixel-exact. Fonts use pixel size
// round(points * 96 / 72), so the output is the same on every device. Through a painter
// that scales (an image kept at the screen's pixel ratio) smoothing and large text are done
// in device pixels, while each pixel of a one-pixel line fills its whole logical square.
//
// The canvas sets the painter's pen, brush, font and render hints for each call; a borrowed
// painter is left in whatever state the last call needed.

#include "platform/Canvas.h"
#include "platform/RoundRaster.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPen>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;
class QPainterPath;
class QRectF;

namespace gyrovant {

class TQtCanvas : public TCanvas {
public:
    // Paints on the device through a painter of its own, ended with the canvas.
    explicit TQtCanvas(QPaintDevice& device);
    // Paints through a painter the caller owns and has begun.
    explicit TQtCanvas(QPainter& painter);
    ~TQtCanvas() override;

    TQtCanvas(const TQtCanvas&) = delete;
    TQtCanvas& operator=(const TQtCanvas&) = delete;

    // The Qt font a canvas font stands for.
    static QFont ToQFont(const TFont& font);

    void FillRect(const TRect& r) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, const std::string& text) override;
    // The text's advance and the font's cell height (ascent + descent), also for "".
    TSize TextExtent(const std::string& text) override;
    void Draw(int x, int y, const QImage& image, bool transparent) override;
    void BeginGroup() override;
    void EndGroup() override;

private:
    // Draws what a group holds back: the ground and the pies (as one fan where they make one,
    // else in turn), then the texts.
    void DrawHeld();
    void DrawHeldShapes();
    // Fills and outlines a round shape, smoothing only the outline when Antialiased.
    void DrawRoundPath(const QPainterPath& path);
    QPen ShapePen() const;
    // The image the painter draws on when pixels may be written straight into it: no clip,
    // no transform but a scale, plain painting.
    QImage* DirectImage() const;
    // A smoothed circle (sweep 0) or circular sector of at most half a turn, straight into
    // the image; false when it must go through Qt.
    bool DrawRoundDirect(const QRectF& rect, double start, double sweep);
    // Traces the edges with a smoothed one-pixel line.
    void SmoothEdges(const QPainterPath& edges, const QColor& color);
    // A one-pixel line from the start up to, not including, the end.
    void ThinLine(TPoint from, TPoint to, const QColor& color);
    void UseFont();
    // The text shaped in the current font, kept for the whole run.
    const QList<QGlyphRun>& Glyphs(const QString& text);

    // A text drawn once in the current font and colour at the given pixel size (the
    // device's, where the painter scales), for texts too large for Qt's glyph cache and for
    // every text on a picture the canvas writes to.
    struct TTextImage {
        QImage Image;
        QPoint Offset; // of the image from the text cell's top left, in its own pixels
    };
    const TTextImage& TextImage(const QString& text, const QColor& color, int pixels);
    // Puts an image with its top left on a device pixel, one to one.
    void DrawDeviceImage(QPoint at, const QImage& image);
    // Texts held in a group, drawn as one picture, made once: a label and its shadows.
    void DrawHeldTexts();

    // What a group holds back until something else is drawn or it ends: an opaque ground
    // with the smoothed pies over it, or texts.
    int FGroups = 0; // begun and not yet ended
    struct THeldGround {
        QRect Logical;
        QRect Device;
        QColor Color;
    };
    std::optional<THeldGround> FHeldGround;
    QImage* FHeldOn = nullptr;
    std::vector<TRoundShape> FHeld;
    static constexpr std::size_t MaxHeldTexts = 4;
    struct TTextsKey;
    struct THeldText {
        QPoint At; // the image's top left, in device pixels
        TTextImage Image;
    };
    std::vector<THeldText> FHeldTexts;

    // The image DirectImage found, once asked: the device itself, or a view of the part of
    // Qt's backing store being painted, whose top left is FOrigin in device pixels.
    mutable bool FDirectKnown = false;
    mutable QImage* FDirect = nullptr;
    mutable QImage FView;
    mutable QPoint FOrigin;

    std::unique_ptr<QPainter> FOwnPainter;
    QPainter* FPainter;
    std::optional<TFont> FFontUsed;
    bool FFontAntialiased = false;
    QFont FQFont;
    std::optional<QFontMetrics> FMetrics;
    // Names the current font in the cache of measured texts.
    QString FFontKey;
    // The current font at the size TextImage last drew it, 0 when not yet made.
    QFont FImageFont;
    QString FImageFontKey;
    int FImageFontPixels = 0;
};

} // namespace gyrovant
