#pragma once
// A canvas that draws nothing and logs every drawing call, for tests that check what a
// module draws rather than how it looks. Each call becomes one line of Calls:
//
//   FillRect (l,t)-(r,b) brush C
//   Rectangle (x1,y1)-(x2,y2) pen C/W brush C
//   Ellipse (x1,y1)-(x2,y2) pen C/W brush C
//   Pie (x1,y1)-(x2,y2) (x3,y3) (x4,y4) pen C/W brush C
//   Polygon (x,y) (x,y) ... pen C/W brush C
//   RoundRect (x1,y1)-(x2,y2) WxH pen C/W brush C
//   MoveTo (x,y)
//   LineTo (x,y) pen C/W
//   TextOut (x,y) "text" font Name/Size[/BIU] color C
//   Draw (x,y) WxH [transparent]
//
// C is a colour as ColorText gives it: #RRGGBB for RGB colours, the constant's name for the
// system colours of Colors.h ("clBtnFace"), sys:N for any other system colour. System
// colours are not resolved, so the log does not depend on the palette. The font style is
// present only when some flag is set, in the order B, I, U ("Arial/30/B").
//
// TextExtent uses a fixed metric instead of a real font, unless TextMetric is set: every
// character is Size * 2 / 3 pixels wide, plus 1 when bold; the cell is Size * 3 / 2 high
// (sizes below 0 count as 0). So "AB" in 30-point bold is 42 x 45.

#include "platform/Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace gyrovant {

class TRecordingCanvas : public TCanvas {
public:
    std::vector<std::string> Calls;

    // Replaces the fixed text metric when set.
    std::function<TSize(const TFont& font, const std::string& text)> TextMetric;

    void Clear() { Calls.clear(); }

    static std::string ColorText(TColor color);
    // The fixed metric described above.
    static TSize FixedTextExtent(const TFont& font, const std::string& text);

    void FillRect(const TRect& r) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, const std::string& text) override;
    TSize TextExtent(const std::string& text) override;
    void Draw(int x, int y, const QImage& image, bool transparent) override;

private:
    std::string PenText() const;
    std::string BrushText() const;
};

} // namespace gyrovant
