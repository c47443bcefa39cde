/*
 * Draws backslash markup onto a canvas and measures it in the same pass. DrawMarkupText cuts the
 * text at the escape characters, passes the plain runs to DrawSegment and the character after an
 * escape to ApplyEscape. Both share one TMarkupState and the canvas's font and pen position, so
 * they must run in text order. MarkupPlainText walks the same escapes without a canvas, so a
 * change to the escape rules touches both walks. DrawFrame stands apart.
 */
#include "lib/NiceLabel.h"

#include "lib/AnsiStringLib.h"

#include <algorithm>

namespace gyrovant {

char EscapeChar = '\\';
std::uint16_t TabWidth = 8;

namespace {

// Positions and results are 16-bit on this interface; larger values wrap as they would there.
std::uint16_t Word(int value) {
    return static_cast<std::uint16_t>(value);
}

// Inverse video: the cell is filled in the font colour and the text drawn in the brush colour.
void DrawHighlighted(TCanvas& canvas, TPoint at, TSize extent, const std::string& segment) {
    const TColor brushColor = canvas.Brush.Color;
    const TColor fontColor = canvas.Font.Color;
    canvas.Brush.Color = fontColor;
    canvas.FillRect({at.x, at.y, at.x + extent.cx, at.y + extent.cy});
    canvas.Font.Color = brushColor;
    canvas.TextOut(at.x, at.y, segment);
    canvas.Brush.Color = brushColor;
    canvas.Font.Color = fontColor;
}

// An upward triangle outline in the pen, its base at four fifths of the line height.
void DrawTriangle(TCanvas& canvas, int lineHeight) {
    // For a line height of 16, half is 6 and the base lies 12 below the pen, so the apex touches
    // the top of the line. The final MoveTo returns to that top, 13 pixels to the right, where the
    // next segment starts.
    const TPoint origin = canvas.PenPos;
    const int half = 3 * lineHeight / 8;
    const int baseY = origin.y + 4 * lineHeight / 5;
    canvas.MoveTo(origin.x, baseY);
    canvas.LineTo(origin.x + half, baseY - 2 * half);
    canvas.LineTo(origin.x + 2 * half, baseY);
    canvas.LineTo(origin.x, baseY);
    canvas.MoveTo(origin.x + 2 * half + 1, origin.y);
}

// What the escape sequences have set so far while one text is drawn.
struct TMarkupState {
    int entrySize;
    TColor entryColor;
    int baseLineHeight;
    std::uint16_t tabStep;
    std::uint16_t left;
    int lineHeight;    // of the size in force
    int tallestOnLine; // of the segments drawn on this line
    std::uint8_t tabCount = 0;
    bool highlight = false;
};

// Sizes derive from the entry size, so repeated size sequences do not compound.
void SetSize(TCanvas& canvas, TMarkupState& state, int size) {
    canvas.Font.Size = size;
    state.lineHeight = canvas.TextHeight("Ag");
}

void ApplyEscape(TCanvas& canvas, TMarkupState& state, char code) {
    if (code == '0') {
        canvas.Font.Color = state.entryColor;
        return;
    }
    // The characters '1' to '?' have consecutive codes, so the difference runs from 0 to 14 and
    // stays inside MarkupColors; ':' gives 9, clLime.
    if (code >= '1' && code <= '?') {
        canvas.Font.Color = MarkupColors[code - '1'];
        return;
    }
    switch (UpCaseChar(code)) {
    case 'B':
        canvas.Font.Bold = !canvas.Font.Bold;
        break;
    case 'I':
        canvas.Font.Italic = !canvas.Font.Italic;
        break;
    case 'U':
        canvas.Font.Underline = !canvas.Font.Underline;
        break;
    case 'H':
        state.highlight = !state.highlight;
        break;
    case 'N':
        // The step down is the tallest height of the line being left, so it must be read before
        // the reset; an empty line still advances by the base height.
        canvas.MoveTo(state.left, canvas.PenPos.y + state.tallestOnLine);
        state.tallestOnLine = state.baseLineHeight;
        state.tabCount = 0;
        break;
    case 'T':
        // Stops are counted, not searched for: with a tabStep of 64 the second T moves to left +
        // 128 wherever the pen stands.
        ++state.tabCount;
        canvas.MoveTo(state.left + state.tabCount * state.tabStep, canvas.PenPos.y);
        break;
    case 'D':
        DrawTriangle(canvas, state.lineHeight);
        break;
    case '[':
        canvas.Font.Size = state.entrySize;
        state.lineHeight = state.baseLineHeight;
        break;
    case '|':
        SetSize(canvas, state, 3 * state.entrySize / 2);
        break;
    case ']':
        SetSize(canvas, state, 2 * state.entrySize);
        break;
    case '^':
        SetSize(canvas, state, 2 * state.entrySize / 3);
        break;
    default:
        break;
    }
}

void DrawSegment(TCanvas& canvas, TMarkupState& state, const std::string& segment) {
    const TSize extent = canvas.TextExtent(segment);
    const TPoint at = canvas.PenPos;
    if (state.highlight) {
        DrawHighlighted(canvas, at, extent, segment);
    } else {
        canvas.TextOut(at.x, at.y, segment);
    }
    canvas.MoveTo(at.x + extent.cx, at.y);
    state.tallestOnLine = std::max(state.tallestOnLine, state.lineHeight);
}

} // namespace

void DrawMarkupText(TCanvas& canvas, std::uint16_t X, std::uint16_t Y, std::uint16_t Border,
                    const std::string& text, std::uint16_t& Width, std::uint16_t& Height) {
    // The plain style comes first because the base height and the tab step below are measured in
    // the font as it then is.
    canvas.Font.Bold = false;
    canvas.Font.Italic = false;
    canvas.Font.Underline = false;
    const int baseLineHeight = canvas.TextHeight("Ag") + 1;
    TMarkupState state{
        .entrySize = canvas.Font.Size,
        .entryColor = canvas.Font.Color,
        .baseLineHeight = baseLineHeight,
        .tabStep = Word(canvas.TextWidth("A") * TabWidth),
        .left = Word(X + Border),
        .lineHeight = baseLineHeight,
        .tallestOnLine = baseLineHeight,
    };

    Width = 0;
    canvas.MoveTo(state.left, Word(Y + Border));
    const int length = static_cast<int>(text.size());
    int p = 1;
    while (p <= length) {
        // e is a 1-based position, so text[e] is the character after the escape. In ab\Ncd the
        // first pass finds 3, draws ab, applies N and sets p to 5; the second finds nothing, takes
        // e as 7 and draws cd.
        int e = PosCharFrom(p, EscapeChar, text);
        if (e == 0) e = length + 1;
        if (e > p) DrawSegment(canvas, state, text.substr(p - 1, e - p));
        // Measured before the escape is applied, so that N cannot take the pen back to the left
        // edge before the line's end is counted.
        Width = std::max(Width, Word(canvas.PenPos.x + Border));
        // A lone escape at the very end has no sequence character and is dropped.
        if (e < length) ApplyEscape(canvas, state, text[e]);
        p = e + 2;
    }

    Height = Word(canvas.PenPos.y + state.tallestOnLine + Border);
    canvas.Font.Size = state.entrySize;
    canvas.Font.Color = state.entryColor;
}

void DrawFrame(TCanvas& canvas, int Left, int Top, int Right, int Bottom, std::uint8_t Style) {
    if (Style == 0) return;
    const bool sunken = Style == 1;
    const TColor topLeft = sunken ? clBtnShadow : clWindow;
    const TColor bottomRight = sunken ? clWindow : clBtnShadow;
    canvas.Pen.Color = topLeft;
    // The sides form one path from the bottom left; the colour changes at the top right, where the
    // pen already stands, so no second MoveTo is needed.
    canvas.MoveTo(Left, Bottom);
    canvas.LineTo(Left, Top);
    canvas.LineTo(Right, Top);
    canvas.Pen.Color = bottomRight;
    canvas.LineTo(Right, Bottom);
    canvas.LineTo(Left, Bottom);
}

std::string MarkupPlainText(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != EscapeChar) {
            plain += text[i];
            continue;
        }
        // Steps onto the sequence character, so that it is not copied as text; a lone escape at
        // the end stops the loop.
        if (++i == text.size()) break;
        const char code = UpCaseChar(text[i]);
        if (code == 'N') plain += '\n';
        if (code == 'T') plain += '\t';
    }
    return plain;
}

} // namespace gyrovant
