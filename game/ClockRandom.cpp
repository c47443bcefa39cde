/*
 * Draws whole numbers from 0 to m - 1; an m of 0 or less gives 0 without advancing the engine, as
 * the distribution needs ordered bounds.
 */
#include "game/ClockRandom.h"

#include <chrono>

namespace gyrovant {

TClockRandom::TClockRandom()
    : FEngine(static_cast<std::mt19937::result_type>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

std::int32_t TClockRandom::operator()(std::int32_t m) {
    if (m <= 0) return 0;
    std::uniform_int_distribution<std::int32_t> draw(0, m - 1);
    return draw(FEngine);
}

} // namespace gyrovant
