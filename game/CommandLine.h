#pragma once
// The conventional information switches. They are answered before anything else starts, so
// they need no display and leave the settings file alone.

namespace gyrovant {

// Prints the usage text for --help and "gyrovant <version>" for --version and ends the
// program with 0; no other spelling answers. Returns when neither is given: every other argument
// belongs to the program as before (the About box reads its -nosplash and -noabout, anything else
// is ignored), so unknown arguments are no error here.
void AnswerInfoSwitches(int argc, char** argv);

// Qt's scale variables, QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS (";"-separated factors,
// each alone or after "screen="), take effect only as finite numbers from 0.1 to 10; Qt
// itself takes any number, and 0 leaves the game with no visible window. A variable with any
// other factor is removed before Qt starts, with one line on standard error, so the game
// starts at scale 1; the other variables still reach Qt.
void IgnoreBadScaleFactors();

} // namespace gyrovant
