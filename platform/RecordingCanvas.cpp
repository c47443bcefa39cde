/*
 * Turns each drawing call into one line of text, reading Pen, Brush and Font at the moment of the
 * call, so changing them later leaves earlier entries as they were. The drawing methods share a
 * few text helpers, which keeps points, corners and colours spelled one way throughout the log.
 * Coordinates go in as given, even negative or reversed ones. Measuring text adds no entry.
 */
#include "platform/RecordingCanvas.h"

#include <algorithm>
#include <cstdio>

namespace gyrovant {

namespace {

std::string PointText(int x, int y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::string CornersText(int x1, int y1, int x2, int y2) {
    return PointText(x1, y1) + "-" + PointText(x2, y2);
}

// Null means the colour has no name here, and ColorText then falls back to its number.
const char* SystemColorName(TColor color) {
    switch (color) {
    case clScrollBar:
        return "clScrollBar";
    case clMenu:
        return "clMenu";
    case clWindow:
        return "clWindow";
    case clMenuText:
        return "clMenuText";
    case clWindowText:
        return "clWindowText";
    case clHighlight:
        return "clHighlight";
    case clHighlightText:
        return "clHighlightText";
    case clBtnFace:
        return "clBtnFace";
    case clBtnShadow:
        return "clBtnShadow";
    case clGrayText:
        return "clGrayText";
    case clBtnText:
        return "clBtnText";
    case clBtnHighlight:
        return "clBtnHighlight";
    default:
        return nullptr;
    }
}

} // namespace

std::string TRecordingCanvas::ColorText(TColor color) {
    if ((color & SystemColorFlag) != 0) {
        if (const char* name = SystemColorName(color)) {
            return name;
        }
        // Masking the flag off leaves the bare number: the flag combined with an unnamed 77 gives
        // "sys:77".
        return "sys:" + std::to_string(color & ~SystemColorFlag);
    }
    // Exactly enough for "#", six hex digits and the closing zero: red 255, green 128, blue 0
    // gives "#FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(color), GetGValue(color),
                  GetBValue(color));
    return text;
}

TSize TRecordingCanvas::FixedTextExtent(const TFont& font, const std::string& text) {
    const int size = std::max(font.Size, 0);
    // Multiplying before dividing loses less to rounding: size 20 gives 40 / 3 = 13, where 20 / 3
    // * 2 would give 12.
    const int charWidth = size * 2 / 3 + (font.Bold ? 1 : 0);
    // The length is in bytes, so a two-byte UTF-8 character counts twice. Empty text has no width
    // but keeps the full height.
    return {static_cast<int>(text.size()) * charWidth, size * 3 / 2};
}

std::string TRecordingCanvas::PenText() const {
    return "pen " + ColorText(Pen.Color) + "/" + std::to_string(Pen.Width);
}

std::string TRecordingCanvas::BrushText() const {
    return "brush " + ColorText(Brush.Color);
}

void TRecordingCanvas::FillRect(const TRect& r) {
    Calls.push_back("FillRect " + CornersText(r.Left, r.Top, r.Right, r.Bottom) + " " +
                    BrushText());
}

void TRecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Calls.push_back("Rectangle " + CornersText(x1, y1, x2, y2) + " " + PenText() + " " +
                    BrushText());
}

void TRecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Calls.push_back("Ellipse " + CornersText(x1, y1, x2, y2) + " " + PenText() + " " + BrushText());
}

void TRecordingCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Calls.push_back("Pie " + CornersText(x1, y1, x2, y2) + " " + PointText(x3, y3) + " " +
                    PointText(x4, y4) + " " + PenText() + " " + BrushText());
}

void TRecordingCanvas::Polygon(const std::vector<TPoint>& points) {
    std::string call = "Polygon";
    // An empty list still logs an entry, with the pen and brush alone.
    for (const TPoint& p : points) {
        call += " " + PointText(p.x, p.y);
    }
    Calls.push_back(call + " " + PenText() + " " + BrushText());
}

void TRecordingCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    Calls.push_back("RoundRect " + CornersText(x1, y1, x2, y2) + " " + std::to_string(w) + "x" +
                    std::to_string(h) + " " + PenText() + " " + BrushText());
}

void TRecordingCanvas::MoveTo(int x, int y) {
    TCanvas::MoveTo(x, y);
    Calls.push_back("MoveTo " + PointText(x, y));
}

void TRecordingCanvas::LineTo(int x, int y) {
    Calls.push_back("LineTo " + PointText(x, y) + " " + PenText());
    // The entry names only the line's end; its start is wherever the pen was, so the position must
    // move on for the next line.
    PenPos = {x, y};
}

void TRecordingCanvas::TextOut(int x, int y, const std::string& text) {
    std::string style;
    if (Font.Bold) style += "B";
    if (Font.Italic) style += "I";
    if (Font.Underline) style += "U";
    // The text is not escaped: a quote or line break inside it appears in the entry unchanged.
    Calls.push_back("TextOut " + PointText(x, y) + " \"" + text + "\" font " + Font.Name + "/" +
                    std::to_string(Font.Size) + (style.empty() ? "" : "/" + style) + " color " +
                    ColorText(Font.Color));
}

TSize TRecordingCanvas::TextExtent(const std::string& text) {
    return TextMetric ? TextMetric(Font, text) : FixedTextExtent(Font, text);
}

void TRecordingCanvas::Draw(int x, int y, const QImage& image, bool transparent) {
    // Only the image's size is logged, so different pictures of equal size give the same entry.
    Calls.push_back("Draw " + PointText(x, y) + " " + std::to_string(image.width()) + "x" +
                    std::to_string(image.height()) + (transparent ? " transparent" : ""));
}

} // namespace gyrovant
