#pragma once
// The conventional information switches. They are answered before anything else starts, so
// they need no display and leave the settings file alone.

#include <optional>

namespace gyrovant {

// Prints the usage text for --help and "gyrovant <version>" for --version and ends the
// program with 0; no other spelling answers. Returns when neither is given: every other argument
// belongs to the program as before (the About box reads its -nosplash and -noabout, anything else
// is ignored), so unknown arguments are no error here.
void AnswerInfoSwitches(int argc, char** argv);

// The scale Qt would show the game at is bounded to 0.1 to 10 before Qt starts, by every
// route: QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS (";"-separated factors, each alone or
// after "screen="), the font resolution QT_FONT_DPI (whole numbers from 10 to 960) and the
// display's own (Xft.dpi, given as displayDpi); Qt itself takes any number, and 0 leaves the
// game with no visible window, 9600 dpi with windows of gigabytes. A variable out of bounds
// is removed, and the display's resolution replaced by 96, with one line on standard error.
// Where each is usable and together they scale beyond the bounds, all are left out with one
// line, so the game starts at scale 1.
void IgnoreBadScaleFactors(std::optional<double> displayDpi = std::nullopt);

} // namespace gyrovant
