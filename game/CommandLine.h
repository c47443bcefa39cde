#pragma once
// The conventional information switches. They are answered before anything else starts, so
// they need no display and leave the settings file alone.

namespace gyrovant {

// Prints the usage text for --help and "gyrovant <version>" for --version and ends the
// program with 0; no other spelling answers. Returns when neither is given: every other argument
// belongs to the program as before (the About box reads its -nosplash and -noabout, anything else
// is ignored), so unknown arguments are no error here.
void AnswerInfoSwitches(int argc, char** argv);

} // namespace gyrovant
