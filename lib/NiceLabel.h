#pragma once
// Backslash markup text drawn onto a canvas, and the two-colour frame drawn around it.
//
// Markup: the escape character followed by one character. 0 restores the entry colour,
// 1..9 and : ; < = > ? pick a colour from MarkupColors; B, I, U toggle bold, italic and
// underline; H toggles inverse video; N starts a new line; T goes to the next tab stop of
// the line; D draws a small triangle; [ | ] ^ set the size to 1, 3/2, 2 and 2/3 of the entry
// size. Letters are accepted in either case; anything else after the escape is dropped.

#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <array>
#include <cstdint>
#include <string>

namespace gyrovant {

extern char EscapeChar;
// Tab stops lie every TabWidth widths of "A" in the entry font.
extern std::uint16_t TabWidth;

// Indexed by the character after the escape minus '1'.
inline constexpr std::array<TColor, 15> MarkupColors = {
    clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,  clSilver,
    clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite,
};

// Draws text with its top-left corner at (X + Border, Y + Border) and measures it in the same
// pass: Width receives the rightmost cursor position plus Border (0 for an empty text), Height
// the bottom of the last line plus Border. Both are surface coordinates, not sizes.
// The font style is reset to plain on entry and left as the markup leaves it; font size and
// colour are restored; the canvas's current position is the cursor and stays where it ends.
void DrawMarkupText(TCanvas& canvas, std::uint16_t X, std::uint16_t Y, std::uint16_t Border,
                    const std::string& text, std::uint16_t& Width, std::uint16_t& Height);

// The text a reader hears: escape N gives a line break, T a tab, every other sequence nothing.
std::string MarkupPlainText(const std::string& text);

// Style 0: nothing; 1: sunken (shadow top-left, window colour bottom-right); other: raised.
// The pen is left in the bottom-right colour.
void DrawFrame(TCanvas& canvas, int Left, int Top, int Right, int Bottom, std::uint8_t Style);

} // namespace gyrovant
