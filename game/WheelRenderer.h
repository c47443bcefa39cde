#pragma once
// Draws the main window's whole picture from the wheel's state: wedges, labels, pegs, the
// pointer, the hub and the winner's badge. Drawing goes onto the canvas it is given; sizing
// the off-screen picture, choosing anti-aliasing and copying to the window are the caller's.

#include "model/WheelModel.h"
#include "platform/Canvas.h"

#include <array>
#include <string>

namespace gyrovant {

// Sector j is filled with entry j mod 8.
extern const std::array<TColor, 8> SectorColours;

// The most sectors drawn. Only a damaged settings file can ask for more (the New Game dialog
// corrects it before play); such a count is drawn as this many so the first picture stays cheap.
constexpr int MaxDrawnSectors = 1024;

// The text in colour over two black copies shifted diagonally by max(font size div 32, 1).
void TextWithShadow(TCanvas& canvas, int x, int y, const std::string& text, TColor colour);
// TextWithShadow with the text's cell centred on (x, y). Returns where it may have left ink.
TRect CentredText(TCanvas& canvas, int x, int y, const std::string& text, TColor colour);

// Draws the picture for a client area of CW x CH pixels, the pointer deflected while
// model.PointerKick holds, as one canvas group. Returns the part of the picture drawn on
// beyond the black ground; outside it the picture is black, so a frame need only repaint that
// part and what the last frame drew.
TRect RenderWheel(TCanvas& canvas, const TWheelModel& model, int CW, int CH);
// The wheel's square, which RenderWheel always reports among what it drew.
TRect WheelSquare(int CW, int CH);

} // namespace gyrovant
