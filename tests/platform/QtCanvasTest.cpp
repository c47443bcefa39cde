#include "platform/QtCanvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace gyrovant {
namespace {

constexpr QRgb White = 0xFFFFFFFF;

// A square picture of the given logical size; at a pixel ratio above 1 it has that many
// device pixels to each logical one, as the main window keeps it on a high-density screen.
QImage Paint(const std::function<void(TQtCanvas&)>& draw, int size = 40, QRgb ground = White,
             double ratio = 1) {
    const int pixels = static_cast<int>(std::lround(size * ratio));
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    TQtCanvas canvas(image);
    draw(canvas);
    return image;
}

// A black picture of size x size logical pixels at the pixel ratio, drawn through a painter of
// its own; clipped, the painter leaves round shapes to Qt instead of the canvas's own raster.
QImage PaintClippedOrNot(int size, int ratio, bool clipped,
                         const std::function<void(TQtCanvas&)>& draw) {
    QImage image(size * ratio, size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    QPainter painter(&image);
    if (clipped) painter.setClipRect(0, 0, size, size);
    {
        TQtCanvas canvas(painter);
        draw(canvas);
    }
    painter.end();
    return image;
}

// The bounding box of the pixels of one colour, and how many there are.
struct TCoverage {
    QRect Box;
    int Count = 0;
};

TCoverage Cover(const QImage& image, QRgb color) {
    TCoverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == color) {
                result.Box |= QRect(x, y, 1, 1);
                ++result.Count;
            }
        }
    }
    return result;
}

QRgb Rgb(TColor color) {
    return ToQColor(color).rgb();
}

// The 2x2 cells (on even coordinates) holding more than one colour: none in a picture drawn
// at half the resolution and doubled.
int MixedCells(const QImage& image) {
    int mixed = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                image.pixel(x + 1, y + 1) != p) {
                ++mixed;
            }
        }
    }
    return mixed;
}

TEST(QtCanvasTest, OnePixelLineCoversStartAndStopsShortOfEnd) {
    struct TCase {
        TPoint From, To;
    };
    const TCase cases[] = {
        {{2, 5}, {12, 5}},  {{12, 5}, {2, 5}},  {{5, 2}, {5, 12}}, {{5, 12}, {5, 2}},
        {{2, 2}, {12, 12}}, {{12, 2}, {2, 12}}, {{1, 1}, {20, 6}}, {{20, 30}, {17, 3}},
    };
    for (const TCase& c : cases) {
        for (int width : {0, 1}) {
            for (bool smooth : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "(" << c.From.x << "," << c.From.y << ")->(" << c.To.x << ","
                             << c.To.y << ") width " << width << " smooth " << smooth);
                const QImage image = Paint([&](TQtCanvas& canvas) {
                    canvas.Antialiased = smooth;
                    canvas.Pen = {clBlack, width};
                    canvas.MoveTo(c.From.x, c.From.y);
                    canvas.LineTo(c.To.x, c.To.y);
                    EXPECT_EQ(canvas.PenPos, c.To);
                });
                const QRgb black = Rgb(clBlack);
                EXPECT_EQ(image.pixel(c.From.x, c.From.y), black);
                EXPECT_EQ(image.pixel(c.To.x, c.To.y), White);
                const TCoverage cover = Cover(image, black);
                // One pixel per step along the longer axis, all pure colour.
                EXPECT_EQ(cover.Count,
                          std::max(std::abs(c.To.x - c.From.x), std::abs(c.To.y - c.From.y)));
                EXPECT_EQ(cover.Count + Cover(image, White).Count, 40 * 40);
                const QRect box(QPoint(std::min(c.From.x, c.To.x), std::min(c.From.y, c.To.y)),
                                QPoint(std::max(c.From.x, c.To.x), std::max(c.From.y, c.To.y)));
                EXPECT_TRUE(box.contains(cover.Box));
            }
        }
    }
}

TEST(QtCanvasTest, OnePixelLineCoversWholeLogicalPixelsOnAScaledPicture) {
    // Each pixel of a slanted line fills its logical square, as a straight line's pixels
    // do, rather than one device pixel with gaps between.
    const TPoint lines[][2] = {
        {{2, 2}, {30, 30}}, {{30, 4}, {3, 31}}, {{1, 1}, {35, 9}}, {{20, 36}, {14, 2}}};
    for (const auto& line : lines) {
        for (int width : {0, 1}) {
            auto draw = [&](TQtCanvas& canvas) {
                canvas.Pen = {clBlack, width};
                canvas.MoveTo(line[0].x, line[0].y);
                canvas.LineTo(line[1].x, line[1].y);
            };
            const QImage logical = Paint(draw);
            for (double ratio : {2.0, 1.5}) {
                SCOPED_TRACE(testing::Message()
                             << "(" << line[0].x << "," << line[0].y << ")->(" << line[1].x << ","
                             << line[1].y << ") width " << width << " ratio " << ratio);
                const QImage squares = Paint(
                    [&](TQtCanvas& canvas) {
                        canvas.Brush.Color = clBlack;
                        for (int y = 0; y < logical.height(); ++y) {
                            for (int x = 0; x < logical.width(); ++x) {
                                if (logical.pixel(x, y) != White) {
                                    canvas.FillRect({x, y, x + 1, y + 1});
                                }
                            }
                        }
                    },
                    40, White, ratio);
                EXPECT_TRUE(Paint(draw, 40, White, ratio) == squares);
            }
        }
    }
}

TEST(QtCanvasTest, ThickLineIsWiderThanOnePixel) {
    const QImage image = Paint([](TQtCanvas& canvas) {
        canvas.Pen = {clRed, 5};
        canvas.MoveTo(5, 20);
        canvas.LineTo(35, 20);
    });
    const TCoverage cover = Cover(image, Rgb(clRed));
    EXPECT_EQ(cover.Box.top(), 18);
    EXPECT_EQ(cover.Box.bottom(), 22);
}

TEST(QtCanvasTest, FillRectFillsRightAndBottomExclusiveWithoutOutline) {
    const QImage image = Paint([](TQtCanvas& canvas) {
        canvas.Pen = {clRed, 3};
        canvas.Brush.Color = clBlue;
        canvas.FillRect({3, 4, 7, 9});
        canvas.FillRect({20, 20, 20, 30}); // empty
    });
    const TCoverage cover = Cover(image, Rgb(clBlue));
    EXPECT_EQ(cover.Box, QRect(3, 4, 4, 5));
    EXPECT_EQ(cover.Count, 4 * 5);
    EXPECT_EQ(Cover(image, Rgb(clRed)).Count, 0);
}

TEST(QtCanvasTest, RectangleOutlineIsCentredOnTheEdge) {
    struct TCase {
        int PenWidth;
        QRect Outer; // everything drawn
        QRect Fill;  // the brush's part inside the outline
    };
    // Rectangle(10,10,20,20): the edge runs through pixels 10 and 19.
    const TCase cases[] = {
        {0, QRect(QPoint(10, 10), QPoint(19, 19)), QRect(QPoint(11, 11), QPoint(18, 18))},
        {1, QRect(QPoint(10, 10), QPoint(19, 19)), QRect(QPoint(11, 11), QPoint(18, 18))},
        {3, QRect(QPoint(9, 9), QPoint(20, 20)), QRect(QPoint(12, 12), QPoint(17, 17))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.PenWidth);
        const QImage image = Paint([&](TQtCanvas& canvas) {
            canvas.Pen = {clRed, c.PenWidth};
            canvas.Brush.Color = clBlue;
            canvas.Rectangle(10, 10, 20, 20);
        });
        const TCoverage fill = Cover(image, Rgb(clBlue));
        const TCoverage pen = Cover(image, Rgb(clRed));
        EXPECT_EQ(pen.Box, c.Outer);
        EXPECT_EQ(fill.Box, c.Fill);
        EXPECT_EQ(fill.Count, c.Fill.width() * c.Fill.height());
        EXPECT_EQ(pen.Count + fill.Count, c.Outer.width() * c.Outer.height());
    }
}

TEST(QtCanvasTest, RoundShapesStayInsideTheirCorners) {
    const std::function<void(TCanvas&)> shapes[] = {
        [](TCanvas& c) { c.Ellipse(10, 12, 30, 26); },
        [](TCanvas& c) { c.RoundRect(10, 12, 30, 26, 8, 6); },
        [](TCanvas& c) { c.Pie(10, 12, 30, 26, 30, 19, 30, 19); },
    };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        SCOPED_TRACE(i);
        const QImage image = Paint([&](TQtCanvas& canvas) {
            canvas.Pen = {clRed, 1};
            canvas.Brush.Color = clBlue;
            shapes[i](canvas);
        });
        EXPECT_EQ(Cover(image, Rgb(clRed)).Box, QRect(QPoint(10, 12), QPoint(29, 25)));
        EXPECT_TRUE(Cover(image, Rgb(clBlue)).Box.contains(QRect(14, 16, 12, 6)));
        EXPECT_EQ(image.pixel(18, 21), Rgb(clBlue));
    }
}

TEST(QtCanvasTest, PieRunsCounterClockwiseFromFirstRayToSecond) {
    // In a circle of 40 around (20,20): quadrants sampled at their middles.
    const QPoint topRight(30, 10), topLeft(10, 10), bottomLeft(10, 30), bottomRight(30, 30);
    struct TCase {
        TPoint Start, End;
        std::vector<QPoint> Filled, Empty;
    };
    const TCase cases[] = {
        // 3 o'clock to 12 o'clock: the top right quarter.
        {{40, 20}, {20, 0}, {topRight}, {topLeft, bottomLeft, bottomRight}},
        // 12 o'clock to 3 o'clock: the other three quarters.
        {{20, 0}, {40, 20}, {topLeft, bottomLeft, bottomRight}, {topRight}},
        // The wheel's way: a sector from 12 to 1 o'clock is given as (1 o'clock, 12 o'clock).
        {{30, 3}, {20, 0}, {QPoint(22, 4)}, {QPoint(17, 4), topLeft, bottomRight}},
    };
    for (const TCase& c : cases) {
        for (bool smooth : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.Start.x << "," << c.Start.y << " smooth " << smooth);
            const QImage image = Paint([&](TQtCanvas& canvas) {
                canvas.Antialiased = smooth;
                canvas.Pen = {clWhite, 2};
                canvas.Brush.Color = clRed;
                canvas.Pie(0, 0, 40, 40, c.Start.x, c.Start.y, c.End.x, c.End.y);
            });
            for (QPoint p : c.Filled) {
                EXPECT_EQ(image.pixel(p), Rgb(clRed)) << p.x() << "," << p.y();
            }
            for (QPoint p : c.Empty) {
                EXPECT_EQ(image.pixel(p), White) << p.x() << "," << p.y();
            }
        }
    }
}

TEST(QtCanvasTest, PolygonOutlineRunsThroughItsVertices) {
    const QImage image = Paint([](TQtCanvas& canvas) {
        canvas.Antialiased = true; // straight edges stay exact all the same
        canvas.Pen = {clRed, 0};
        canvas.Brush.Color = clBlack;
        canvas.Polygon({{5, 25}, {25, 25}, {5, 5}});
    });
    for (QPoint p : {QPoint(5, 25), QPoint(25, 25), QPoint(5, 5), QPoint(15, 25)}) {
        EXPECT_EQ(image.pixel(p), Rgb(clRed)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(image.pixel(10, 20), Rgb(clBlack));
    EXPECT_EQ(image.pixel(20, 10), White);
    EXPECT_EQ(Cover(image, Rgb(clRed)).Box, QRect(QPoint(5, 5), QPoint(25, 25)));
}

TEST(QtCanvasTest, DrawLeavesOutTheBottomLeftColour) {
    QImage glyph(3, 2, QImage::Format_RGB32);
    glyph.fill(qRgb(0, 255, 0));           // the key, at the bottom left
    glyph.setPixel(1, 0, qRgb(0, 0, 255)); // blue
    glyph.setPixel(2, 1, qRgb(255, 0, 0)); // red
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        const QImage image =
            Paint([&](TQtCanvas& canvas) { canvas.Draw(10, 20, glyph, transparent); });
        EXPECT_EQ(image.pixel(11, 20), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(12, 21), qRgb(255, 0, 0));
        const QRgb keyed = transparent ? White : qRgb(0, 255, 0);
        EXPECT_EQ(image.pixel(10, 20), keyed);
        EXPECT_EQ(image.pixel(10, 21), keyed);
        EXPECT_EQ(Cover(image, qRgb(0, 255, 0)).Count, transparent ? 0 : 4);
    }
}

TEST(QtCanvasTest, SystemColoursResolveThroughThePalette) {
    const QPalette palette = QGuiApplication::palette();
    const struct {
        TColor Color;
        QPalette::ColorRole Role;
    } cases[] = {
        {clBtnFace, QPalette::Button},        {clBtnHighlight, QPalette::Light},
        {clBtnShadow, QPalette::Dark},        {clWindow, QPalette::Base},
        {clWindowText, QPalette::WindowText}, {clMenuText, QPalette::WindowText},
        {clHighlight, QPalette::Highlight},   {clHighlightText, QPalette::HighlightedText},
        {clBtnText, QPalette::ButtonText},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToRGB(c.Color), FromQColor(palette.color(c.Role))) << c.Color;
    }
    // The footer gradient runs from the button face to a slightly darker scroll-bar grey.
    const TColor face = ColorToRGB(clBtnFace);
    const TColor bar = ColorToRGB(clScrollBar);
    EXPECT_LT(GetRValue(bar) + GetGValue(bar) + GetBValue(bar),
              GetRValue(face) + GetGValue(face) + GetBValue(face));
    EXPECT_GT(GetGValue(bar), GetGValue(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(ColorToRGB(clGrayText) & SystemColorFlag, 0u);

    EXPECT_EQ(ColorToRGB(RGBColor(1, 2, 3)), RGBColor(1, 2, 3));
    EXPECT_EQ(ToQColor(RGBColor(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), RGBColor(1, 2, 3));

    const QImage image = Paint([](TQtCanvas& canvas) {
        canvas.Brush.Color = clBtnFace;
        canvas.FillRect({0, 0, 5, 5});
    });
    EXPECT_EQ(image.pixel(2, 2), palette.color(QPalette::Button).rgb());
}

TEST(QtCanvasTest, TextIsDrawnInItsCellWithoutBackground) {
    const QRgb ground = qRgb(0, 0, 255);
    // Small text goes through Qt's glyph cache, large text through the canvas's own; the
    // same text in a second colour must not come back in the first. At pixel ratio 2 both
    // sizes count as large.
    for (int ratio : {1, 2}) {
        for (int size : {20, 60}) {
            for (TColor color : {clWhite, clYellow}) {
                SCOPED_TRACE(testing::Message()
                             << "ratio " << ratio << " size " << size << " " << color);
                TSize extent;
                const QImage image = Paint(
                    [&](TQtCanvas& canvas) {
                        canvas.Font = {"Arial", size, true, false, false, color};
                        extent = canvas.TextExtent("Wy");
                        canvas.TextOut(10, 12, "Wy");
                    },
                    200, ground, ratio);
                // Unsmoothed text is pure glyph colour on untouched ground.
                const TCoverage glyphs = Cover(image, Rgb(color));
                EXPECT_GT(glyphs.Count, extent.cy * ratio * ratio);
                EXPECT_EQ(glyphs.Count + Cover(image, ground).Count,
                          image.width() * image.height());
                const QRect cell(10 * ratio, 12 * ratio, extent.cx * ratio, extent.cy * ratio);
                EXPECT_TRUE(cell.contains(glyphs.Box));
                // The W reaches up near the cell's top, the y's tail down near its bottom.
                EXPECT_LT(glyphs.Box.top(), cell.top() + cell.height() / 3);
                EXPECT_GT(glyphs.Box.bottom(), cell.top() + cell.height() * 2 / 3);
                // Rasterised in device pixels, not in logical ones blown up.
                if (ratio == 2) {
                    EXPECT_GT(MixedCells(image), 0);
                }
            }
        }
    }
}

TEST(QtCanvasTest, SmoothingBlendsOnlyTheEdgesOfRoundShapes) {
    const struct {
        std::function<void(TCanvas&)> Draw;
        QPoint Inside;
    } shapes[] = {
        {[](TCanvas& c) {
             c.Pen = {clWhite, 0};
             c.Ellipse(10, 10, 50, 40);
         },
         {30, 25}},
        {[](TCanvas& c) {
             c.Pen = {clWhite, 6};
             c.Pie(10, 10, 50, 50, 50, 30, 30, 10);
         },
         {40, 20}},
        {[](TCanvas& c) {
             c.Pen = {clWhite, 1};
             c.RoundRect(10, 10, 50, 40, 16, 12);
         },
         {30, 25}},
    };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        // Straight into the image, and through a clipped painter that leaves it to Qt; at
        // pixel ratio 2 the edges are traced in device pixels.
        for (int ratio : {1, 2}) {
            for (bool clipped : {false, true}) {
                for (bool smooth : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "shape " << i << " ratio " << ratio << " clipped " << clipped
                                 << " smooth " << smooth);
                    const int size = 60 * ratio;
                    const QImage image = PaintClippedOrNot(60, ratio, clipped, [&](TQtCanvas& c) {
                        c.Antialiased = smooth;
                        c.Brush.Color = clRed;
                        shapes[i].Draw(c);
                    });
                    const QRect near(6 * ratio, 6 * ratio, 48 * ratio, 48 * ratio);
                    int blended = 0;
                    for (int y = 0; y < size; ++y) {
                        for (int x = 0; x < size; ++x) {
                            const QRgb p = image.pixel(x, y);
                            if (p != Rgb(clBlack) && p != Rgb(clWhite) && p != Rgb(clRed)) {
                                ++blended;
                                EXPECT_TRUE(near.contains(x, y)) << x << "," << y;
                            }
                        }
                    }
                    EXPECT_EQ(blended > 0, smooth);
                    EXPECT_EQ(image.pixel(shapes[i].Inside * ratio), Rgb(clRed));
                    const QRect outside(0, 55 * ratio, size, 5 * ratio);
                    EXPECT_EQ(Cover(image.copy(outside), Rgb(clBlack)).Count,
                              outside.width() * outside.height());
                }
            }
        }
    }
}

// Smoothed circles and pies go straight into a picture the canvas may write to, and through
// Qt otherwise (here, a clipped painter). Both must give the same shape: wherever neither
// blends, the pixel has the same colour.
TEST(QtCanvasTest, SmoothedRoundShapesMatchQtsOwnInsideAndOutline) {
    const struct {
        int Pen;
        TPoint From, To; // equal: a circle
    } cases[] = {
        {0, {0, 0}, {0, 0}},       {9, {0, 0}, {0, 0}},    {6, {100, 50}, {50, 0}},
        {6, {50, 0}, {0, 50}},     {2, {3, 71}, {97, 83}}, {11, {90, 90}, {10, 10}},
        {6, {100, 47}, {100, 53}}, {0, {20, 95}, {75, 4}}, {4, {0, 50}, {100, 50}},
    };
    for (const auto& c : cases) {
        for (int ratio : {1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << "pen " << c.Pen << " from " << c.From.x << "," << c.From.y << " to "
                         << c.To.x << "," << c.To.y << " ratio " << ratio);
            auto paint = [&](bool clipped) {
                return PaintClippedOrNot(110, ratio, clipped, [&](TQtCanvas& canvas) {
                    canvas.Antialiased = true;
                    canvas.Pen = {clWhite, c.Pen};
                    canvas.Brush.Color = clRed;
                    if (c.From == c.To) {
                        canvas.Ellipse(5, 5, 105, 105);
                    } else {
                        canvas.Pie(5, 5, 105, 105, c.From.x + 5, c.From.y + 5, c.To.x + 5,
                                   c.To.y + 5);
                    }
                });
            };
            const QImage direct = paint(false), qt = paint(true);
            const QRgb pure[] = {Rgb(clBlack), Rgb(clWhite), Rgb(clRed)};
            auto isPure = [&](QRgb p) {
                return std::find(std::begin(pure), std::end(pure), p) != std::end(pure);
            };
            int differ = 0, red = 0;
            for (int y = 0; y < direct.height(); ++y) {
                for (int x = 0; x < direct.width(); ++x) {
                    const QRgb a = direct.pixel(x, y), b = qt.pixel(x, y);
                    red += a == Rgb(clRed);
                    if (isPure(a) && isPure(b) && a != b) {
                        ++differ;
                        ADD_FAILURE() << x << "," << y << ": " << std::hex << a << " against " << b;
                    }
                    if (differ > 5) return;
                }
            }
            EXPECT_GT(red, 0);
        }
    }
}

// A wheel's wedges drawn as one group go through the canvas's one-pass fan. It must give the
// picture of the same wedges drawn one by one (whose shape the test above holds to Qt's):
// every sector in its own colour, and where neither picture blends, the same pixels. Groups
// that are no fan (a wedge short of a turn, or two outlines) are drawn one by one.
TEST(QtCanvasTest, WedgesDrawnAsOneGroupMatchThemDrawnOneByOne) {
    const QRgb fills[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                          0xFF00FFFF, 0xFFFF00FF, 0xFF808080};
    const struct {
        int Sectors;
        int Pen;
        int Corner; // 106: the centre on a pixel's centre, so one row runs through it
        double Angle;
        int Drawn;      // wedges drawn of the turn
        bool SecondPen; // the last wedge outlined in another colour
    } cases[] = {
        {3, 6, 105, 10, 3, false},   {7, 0, 106, 0, 7, false},  {26, 2, 105, 33.3, 26, false},
        {26, 3, 106, 90, 26, false}, {4, 2, 106, 45, 4, false}, {12, 1, 105, 7.5, 12, false},
        {7, 6, 105, 200, 6, false},  {5, 6, 105, 0, 5, true},
    };
    for (const auto& c : cases) {
        for (int ratio : {1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << c.Sectors << " sectors, pen " << c.Pen << ", corner " << c.Corner
                         << ", angle " << c.Angle << ", ratio " << ratio);
            const int centre = (5 + c.Corner) / 2, radius = (c.Corner - 5) / 2;
            auto rim = [&](int j) {
                const double h = (c.Angle + 360.0 * j / c.Sectors) * std::numbers::pi / 180;
                return TPoint{centre + static_cast<int>(std::lround(radius * std::sin(h))),
                              centre - static_cast<int>(std::lround(radius * std::cos(h)))};
            };
            // A ground filled in the group is written only where the wedges leave it, which
            // must give the very pixels of a ground filled first.
            enum { OneByOne, Grouped, GroupedOnGround };
            auto paint = [&](int how) {
                return PaintClippedOrNot(112, ratio, false, [&](TQtCanvas& canvas) {
                    canvas.Antialiased = true;
                    canvas.Brush.Color = clNavy;
                    if (how != GroupedOnGround) canvas.FillRect({0, 3, 90, 112});
                    if (how != OneByOne) canvas.BeginGroup();
                    if (how == GroupedOnGround) canvas.FillRect({0, 3, 90, 112});
                    for (int j = 0; j < c.Drawn; ++j) {
                        canvas.Pen = {c.SecondPen && j == c.Drawn - 1 ? clYellow : clWhite, c.Pen};
                        canvas.Brush.Color = FromQColor(QColor(fills[j % std::size(fills)]));
                        const TPoint p1 = rim(j), p2 = rim(j + 1);
                        canvas.Pie(5, 5, c.Corner, c.Corner, p2.x, p2.y, p1.x, p1.y);
                    }
                    if (how != OneByOne) canvas.EndGroup();
                });
            };
            const QImage fan = paint(Grouped), oneByOne = paint(OneByOne);
            EXPECT_EQ(paint(GroupedOnGround), fan);
            auto isPure = [&](QRgb p) {
                return p == Rgb(clBlack) || p == Rgb(clWhite) || p == Rgb(clNavy) ||
                       std::find(std::begin(fills), std::end(fills), p) != std::end(fills);
            };
            std::vector<int> seen(std::size(fills));
            int differ = 0;
            for (int y = 0; y < fan.height() && differ <= 5; ++y) {
                for (int x = 0; x < fan.width() && differ <= 5; ++x) {
                    const QRgb a = fan.pixel(x, y), b = oneByOne.pixel(x, y);
                    if (const auto* f = std::find(std::begin(fills), std::end(fills), a);
                        f != std::end(fills)) {
                        ++seen[static_cast<std::size_t>(f - std::begin(fills))];
                    }
                    if (isPure(a) && isPure(b) && a != b) {
                        ++differ;
                        ADD_FAILURE() << x << "," << y << ": " << std::hex << a << " against " << b;
                    }
                }
            }
            for (std::size_t j = 0; j < std::min<std::size_t>(c.Drawn, std::size(fills)); ++j) {
                EXPECT_GT(seen[j], 0) << "sector " << j;
            }
        }
    }
}

// Texts in a group (a label over its two shadows) are drawn as one picture of them: the same
// picture as each drawn in turn, but for the rounding of blending once instead of thrice.
// Texts far apart each go on their own.
TEST(QtCanvasTest, TextsDrawnAsOneGroupMatchThemDrawnOneByOne) {
    const struct {
        int Size;
        TPoint Second, Third; // from the first
    } cases[] = {{30, {-2, 2}, {-1, 1}}, {12, {1, 0}, {0, 1}}, {20, {120, 90}, {-1, 1}}};
    for (const auto& c : cases) {
        for (double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "size " << c.Size << " ratio " << ratio);
            auto paint = [&](bool grouped) {
                return Paint(
                    [&](TQtCanvas& canvas) {
                        canvas.Antialiased = true;
                        canvas.Font = {.Name = "Arial", .Size = c.Size, .Bold = true};
                        if (grouped) canvas.BeginGroup();
                        for (int copy = 0; copy < 2; ++copy) {
                            const int x = 10 + 60 * copy, y = 20;
                            canvas.Font.Color = clBlack;
                            canvas.TextOut(x, y, "W7");
                            canvas.Font.Color = clRed;
                            canvas.TextOut(x + c.Second.x, y + c.Second.y, "W7");
                            canvas.Font.Color = clWhite;
                            canvas.TextOut(x + c.Third.x, y + c.Third.y, "W7");
                            // Ends the run of texts, as a wheel's peg does.
                            canvas.Brush.Color = clGreen;
                            canvas.FillRect({0, 0, 2, 2});
                        }
                        if (grouped) canvas.EndGroup();
                    },
                    200, qRgb(0, 0, 128), ratio);
            };
            const QImage grouped = paint(true), oneByOne = paint(false);
            int worst = 0, inked = 0;
            for (int y = 0; y < grouped.height(); ++y) {
                for (int x = 0; x < grouped.width(); ++x) {
                    const QRgb a = grouped.pixel(x, y), b = oneByOne.pixel(x, y);
                    inked += b != qRgb(0, 0, 128);
                    worst =
                        std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_GT(inked, 100);
            EXPECT_LE(worst, 2);
        }
    }
}

TEST(QtCanvasTest, TextExtentFollowsTheFontNotTheDevice) {
    auto extent = [](const TFont& font, int dpi, const std::string& text) {
        QImage image(10, 10, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
        image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
        TQtCanvas canvas(image);
        canvas.Font = font;
        return canvas.TextExtent(text);
    };
    const TFont plain{"Arial", 12, false, false, false, clBlack};
    TFont bold = plain;
    bold.Bold = true;
    TFont large = plain;
    large.Size = 24;
    const TSize base = extent(plain, 96, "Hello");
    EXPECT_EQ(extent(plain, 192, "Hello"), base);
    EXPECT_GT(extent(bold, 96, "Hello").cx, base.cx);
    EXPECT_GT(extent(large, 96, "Hello").cy, base.cy * 3 / 2);
    // 12 points are 16 pixels; the cell is a little taller than that.
    EXPECT_GE(base.cy, 16);
    EXPECT_LE(base.cy, 22);
    EXPECT_EQ(extent(plain, 96, "").cx, 0);
    EXPECT_EQ(extent(plain, 96, "").cy, base.cy);
}

TEST(QtCanvasTest, NothingBreaksOnANullDeviceOrOddInput) {
    QImage none;
    TQtCanvas canvas(none);
    canvas.Font.Size = 0;
    canvas.FillRect({0, 0, 10, 10});
    canvas.Pie(0, 0, 0, 0, 0, 0, 0, 0);
    canvas.Polygon({});
    canvas.TextOut(0, 0, "\xE9t\xE9");
    canvas.Draw(0, 0, QImage(), true);
    EXPECT_GT(canvas.TextExtent("x").cy, 0);
}

} // namespace
} // namespace gyrovant
