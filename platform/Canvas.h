#pragma once
// The drawing surface every drawing module takes. It keeps a pen, a brush, a font and a
// current position; drawing calls use them as they stand when the call is made.
//
// Conventions: a pen of width 0 draws one-pixel lines; closed shapes are filled with the
// brush and outlined with the pen, the outline centred on the edge; a line covers its start
// and stops one pixel short of its end; text is placed by the top-left corner of its cell
// and drawn with a transparent background; font sizes are in points (96 pixels per inch).

#include "platform/Colors.h"
#include "platform/Geometry.h"

#include <QImage>
#include <string>
#include <vector>

namespace gyrovant {

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TColor Color = clWindowText;
    friend bool operator==(const TFont&, const TFont&) = default;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos;

    // Round shapes and text may be smoothed; straight one-pixel lines always stay exact.
    bool Antialiased = false;

    virtual void FillRect(const TRect& r) = 0;
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // The wedge of the ellipse inscribed in (x1,y1)-(x2,y2), running counter-clockwise from
    // the ray through (x3,y3) to the ray through (x4,y4).
    virtual void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    virtual void Polygon(const std::vector<TPoint>& points) = 0;
    virtual void RoundRect(int x1, int y1, int x2, int y2, int w, int h) = 0;
    virtual void MoveTo(int x, int y) { PenPos = {x, y}; }
    virtual void LineTo(int x, int y) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual TSize TextExtent(const std::string& text) = 0;
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    // Draws the image at its own size; when transparent, pixels of the colour of its
    // bottom-left pixel are left out.
    virtual void Draw(int x, int y, const QImage& image, bool transparent) = 0;

    // Shapes drawn from BeginGroup to EndGroup may be held back and drawn together at its end
    // (a wheel's wedges, in one pass); the order of everything drawn stays the same.
    virtual void BeginGroup() {}
    virtual void EndGroup() {}
};

} // namespace gyrovant
