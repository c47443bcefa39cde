/*
 * Checks that TClockRandom draws from 0 up to but not including its argument, gives 0 for
 * arguments of 0 or less, and, when it feeds a wheel model with elimination on, lets each of three
 * sectors win once per game.
 */
#include "game/ClockRandom.h"
#include "model/WheelModel.h"

#include <gtest/gtest.h>

#include <set>

namespace gyrovant {
namespace {

TEST(ClockRandomTest, DrawsStayInRange) {
    TClockRandom random;
    EXPECT_EQ(random(0), 0);
    EXPECT_EQ(random(-3), 0);
    EXPECT_EQ(random(1), 0);
    std::set<std::int32_t> seen;
    for (int k = 0; k < 300; ++k) {
        const std::int32_t r = random(3);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(ClockRandomTest, EliminationNeverRepeatsWithinACycle) {
    TClockRandom clock;
    TWheelModel m([&clock](std::int32_t n) { return clock(n); });
    m.Settings.Sectors = 3;
    m.Settings.Eliminate = true;
    for (int game = 0; game < 200; ++game) {
        m.NewGame();
        std::set<std::int32_t> winners;
        for (int spin = 0; spin < 3; ++spin) {
            char key = ' ';
            ASSERT_EQ(m.HandleKey(key), TKeyAction::Spin);
            winners.insert(m.Winner);
            // No ticks run here, so the spin is ended by hand; the winner is already set once the
            // key is handled.
            m.Spinning = false;
        }
        EXPECT_EQ(winners, (std::set<std::int32_t>{0, 1, 2}));
    }
}

} // namespace
} // namespace gyrovant
