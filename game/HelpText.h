#pragma once
// The Help command's text, in the message box's markup: every backslash is markup.

#include <string_view>

namespace gyrovant {

inline constexpr std::string_view HelpText =
    R"(\b\u\|Gyrovant\[\u\b\n\n\u\bNew Game\u:\b\nNumber of Sectors in the Wheel: 3-26\n)"
    R"(Use Alphabet: instead of numbers\nEliminate Winners: No repeated results\n)"
    R"(Number of Rotations to occur in a Spin: 1-10\n)"
    R"(Friction (as a percent) applied to the Wheel during a spin: 1-98\n\n)"
    R"(\u\bOperation\u:\b\nRandom Spin: Press Enter\n)"
    R"(Rigged Spin: Press the Sector Letter / Number)";

} // namespace gyrovant
