#pragma once

#include <cstdint>
#include <random>

namespace gyrovant {

// The program's uniform source: a Mersenne Twister seeded once from the clock, with an
// unbiased bounded draw.
class TClockRandom {
public:
    TClockRandom();
    std::int32_t operator()(std::int32_t m);

private:
    std::mt19937 FEngine;
};

} // namespace gyrovant
