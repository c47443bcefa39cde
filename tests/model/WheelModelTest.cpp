/*
 * Drives TWheelModel without a window: the random numbers come from a script and the click and
 * repaint actions are counting callbacks. A key passed to HandleKey chooses a winner and a Target,
 * and each Tick then moves Angle a share of the remaining way towards it, until Spinning goes
 * false. The cases check both halves against hand-calculated angles, sector boundaries and draws.
 * Others cover the Used marks that carry over from spin to spin, the settings round trip and
 * settings far out of range.
 */
#include "model/WheelModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gyrovant {
namespace {

// Random(m) answered from a script per m; an empty script answers 0. Every request is logged.
struct ScriptedRandom {
    // Keyed by the argument m, so the sector draw, Random(sectors), and the resting-place draw,
    // Random(360 / sectors - 2), can be scripted separately although one spin may ask for both.
    std::map<std::int32_t, std::deque<std::int32_t>> script;
    std::vector<std::int32_t> requests;

    // The returned function holds a pointer to this object, so the object must stay in place and
    // outlive the model that uses it.
    TWheelModel::RandomFn Fn() {
        return [this](std::int32_t m) {
            requests.push_back(m);
            auto& queue = script[m];
            if (queue.empty()) return 0;
            const std::int32_t value = queue.front();
            queue.pop_front();
            return value;
        };
    }
};

class WheelModelTest : public testing::Test {
protected:
    // Must be declared before model: members are initialised in order of declaration, and model's
    // initialiser calls random.Fn().
    ScriptedRandom random;
    TWheelModel model{random.Fn()};

    struct Counts {
        int ticks = 0;
        int clicks = 0;
        int repaints = 0;
    };

    // Runs the spin under way to its end and counts what it did. The limit of 100000 ticks turns a
    // wheel that does not settle into a finished loop instead of a hanging test.
    Counts SpinToRest() {
        Counts counts;
        while (model.Spinning && counts.ticks < 100000) {
            ++counts.ticks;
            model.Tick([&] { ++counts.clicks; }, [&] { ++counts.repaints; });
        }
        return counts;
    }

    // HandleKey takes the key by reference and rewrites it. Here it changes only this function's
    // own copy, so tests that check the rewritten key call HandleKey directly.
    TKeyAction Press(char key) { return model.HandleKey(key); }
};

// Key 'A' selects index 0. With 12 sectors, 6 revolutions and a draw of 14, the target is 6 * 360
// + 45 - 15 - 14 + 14 = 2190. Friction 80 makes each tick cover 1/20 of what is left.
TEST_F(WheelModelTest, WorkedExampleSpin) {
    random.script[28] = {14};
    char key = 'A';
    ASSERT_EQ(model.HandleKey(key), TKeyAction::Spin);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(model.Winner, 0);
    EXPECT_EQ(model.Target, 2190.0L);
    EXPECT_EQ(random.requests, std::vector<std::int32_t>{28}); // Random(d - 2), d = 30

    int clicks = 0;
    int repaints = 0;
    const auto click = [&] { ++clicks; };
    // The picture of a tick that crossed a boundary shows the kick; the next one does not.
    bool kickPainted = false;
    // The kick has to be sampled inside the callback, because PointerKick is already false again
    // when Tick returns.
    const auto repaint = [&] {
        ++repaints;
        kickPainted = model.PointerKick;
    };

    model.Tick(click, repaint);
    EXPECT_EQ(model.Angle, 109.5L);
    // The pointer reading jumps from -1 to 2 in this tick (110 - 45 = 65, divided by 30), yet
    // there is one click: a tick clicks once however many boundaries it passes.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(kickPainted);
    EXPECT_FALSE(model.PointerKick);
    EXPECT_EQ(repaints, 1);
    // The angle in tenths of a degree: 109.5 becomes 1095.
    EXPECT_EQ(model.LastTenths, 1095);
    EXPECT_TRUE(model.Spinning);

    model.Tick(click, repaint);
    // The remaining way is 2190 - 109.5 = 2080.5, and a twentieth of it is added. The exact
    // comparison works because it repeats the calculation in long double; the decimal 213.525 has
    // no exact binary form, so the next check allows a tolerance.
    EXPECT_EQ(model.Angle, 109.5L + 2080.5L / 20);
    EXPECT_NEAR(static_cast<double>(model.Angle), 213.525, 1e-12);
    EXPECT_EQ(model.SectorAtPointer(model.Angle), 5);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(kickPainted);
    EXPECT_FALSE(model.PointerKick);

    // The repaint of the last tick still sees the spin running.
    int ticks = 2;
    bool spinningAtLastRepaint = false;
    while (model.Spinning && ticks < 1000) {
        ++ticks;
        model.Tick(click, [&] {
            ++repaints;
            spinningAtLastRepaint = model.Spinning;
        });
    }
    // Measured regression values for "about 150 ticks and about 45 clicks".
    EXPECT_EQ(ticks, 150);
    EXPECT_EQ(clicks, 45);
    EXPECT_TRUE(spinningAtLastRepaint);
    // The spin ends once less than one degree remains, not on reaching Target. After n ticks 2190
    // * 0.95^n is left: about 1.05 after 149 ticks and 0.998 after 150, which is where the tick
    // count above comes from.
    EXPECT_LT(std::fabs(static_cast<double>(model.Target - model.Angle)), 1.0);
}

TEST_F(WheelModelTest, TicksAtRestDoNothing) {
    const auto fail = [] { ADD_FAILURE() << "no action expected"; };
    model.Tick(fail, fail);
    EXPECT_EQ(model.Angle, 0.0L);
    EXPECT_EQ(model.LastTenths, 0);
    EXPECT_FALSE(model.PointerKick);

    // LastTenths is deliberately out of step with the angle, 7 instead of 1232, so a resting tick
    // that recalculated it would be noticed.
    model.Angle = model.Target = 123.25L;
    model.LastTenths = 7;
    model.Tick(fail, fail);
    EXPECT_EQ(model.LastTenths, 7);
}

// The window stops its timer once a tick would change nothing, so the prediction must be
// exact: never idle while a tick would still click, repaint or move the wheel, and reached
// soon after every spin ends.
TEST_F(WheelModelTest, TickChangesNothingPredictsTheNextTickExactly) {
    EXPECT_TRUE(model.TickChangesNothing()); // at start Angle and Target are both 0
    // The values run from the slowest approach, 1/99 of the way per tick, to 100 and 150, where
    // 100 - friction is no longer a usable divisor.
    for (const std::int32_t friction : {1, 50, 80, 98, 100, 150}) {
        model.Settings.Friction = friction;
        ASSERT_EQ(Press('e'), TKeyAction::Spin);
        int ticks = 0;
        // Both directions are checked. While the prediction is false, the tick that follows must
        // change something; once it is true, the tick after the loop must change nothing.
        for (; ticks < 20000 && !model.TickChangesNothing(); ++ticks) {
            const TWheelModel before = model;
            bool acted = false;
            model.Tick([&] { acted = true; }, [&] { acted = true; });
            // A tick that merely clears Spinning or updates LastTenths counts as a change too,
            // since stopping the timer before it would leave the model in the wrong state.
            const bool changed =
                acted || model.Angle != before.Angle || model.Spinning != before.Spinning ||
                model.LastTenths != before.LastTenths || model.PointerKick != before.PointerKick;
            ASSERT_TRUE(changed) << "friction " << friction << " tick " << ticks;
            model.PointerKick = false;
        }
        ASSERT_TRUE(model.TickChangesNothing()) << "friction " << friction << " never settles";
        EXPECT_FALSE(model.Spinning);
        const TWheelModel settled = model;
        const auto fail = [] { ADD_FAILURE() << "no action expected"; };
        model.Tick(fail, fail);
        EXPECT_EQ(model.Angle, settled.Angle);
        EXPECT_EQ(model.LastTenths, settled.LastTenths);
        EXPECT_FALSE(model.PointerKick);
    }
}

// The spins the end-to-end sound test rigs: their click count does not depend on where in the
// sector the wheel comes to rest.
TEST_F(WheelModelTest, RiggedSpinsClickTheSameWhereverTheyRest) {
    // With 12 sectors, 2 revolutions and key '9', the target lies between 496 and 523. At 496 the
    // pointer reading goes -1, 6, 10, 0, 2, 3 and at 523 it goes -1, 7, 11, 1, 2, 3: five changes
    // either way. Friction 98 halves the remaining way each tick, and such big steps skip the same
    // number of readings.
    const struct {
        std::int32_t sectors, revs;
        char key;
        int clicks;
    } cases[] = {{12, 2, '9', 5}, {3, 1, '3', 0}};
    for (const auto& c : cases) {
        model.Settings.Sectors = c.sectors;
        model.Settings.Revs = c.revs;
        model.Settings.Friction = 98;
        // Size of the resting-place draw, 28 for 12 sectors, so the loop tries every value
        // Random(d) can return.
        const std::int32_t d = 360 / c.sectors - 2;
        for (std::int32_t draw = 0; draw < d; ++draw) {
            random.script[d] = {draw};
            ASSERT_EQ(Press(c.key), TKeyAction::Spin);
            EXPECT_EQ(SpinToRest().clicks, c.clicks) << c.sectors << " sectors, draw " << draw;
        }
    }
}

// The share is 1 / (100 - friction): from 0 towards 2190, friction 98 gives 2190 / 2 = 1095, 80
// gives 2190 / 20 = 109.5 and 1 gives 2190 / 99.
TEST_F(WheelModelTest, FrictionSetsTheShareOfTheRemainingWay) {
    const struct {
        std::int32_t friction;
        long double angle;
    } cases[] = {{98, 1095.0L}, {80, 109.5L}, {1, 2190.0L / 99}};
    for (const auto& c : cases) {
        model.Settings.Friction = c.friction;
        model.Angle = 0;
        model.Target = 2190;
        // Empty callbacks must be accepted, even on a tick that crosses a boundary as these do.
        model.Tick({}, {});
        EXPECT_EQ(model.Angle, c.angle) << "friction " << c.friction;
    }
}

// The expected values follow from rounding x, subtracting 45 and dividing by the sector width,
// truncating towards zero. For 12 sectors, 16 gives -29 / 30 = 0 and 74 gives 29 / 30 = 0, so
// reading 0 spans almost two widths, while 0 gives -45 / 30 = -1. Whole turns drop out, so 405
// reads like 45. For 26 sectors the width is the fractional 360 / 26, not 13.
TEST_F(WheelModelTest, SectorAtPointer) {
    const struct {
        std::int32_t sectors;
        long double x;
        std::int64_t expected;
    } cases[] = {
        {12, 0, -1},    {12, 16, 0},     {12, 44, 0},    {12, 74, 0}, {12, 75, 1}, {12, 74.5L, 0},
        {12, 75.5L, 1}, {12, 74.6L, 1}, // rounded, ties to even
        {12, 405, 0},   {12, 434.6L, 1}, {12, -346, -1}, {3, 164, 0}, {3, 165, 1}, {26, 2190, 24},
    };
    for (const auto& c : cases) {
        model.Settings.Sectors = c.sectors;
        EXPECT_EQ(model.SectorAtPointer(c.x), c.expected)
            << c.sectors << " sectors at " << static_cast<double>(c.x);
    }
}

// The target is revs * 360 minus index sector widths, plus 45, minus half a width, minus (d / 2 -
// 1), plus the draw, with d = 360 / sectors in whole numbers. For 3 sectors, 1 revolution, index 2
// and draw 0 that is 360 - 240 + 45 - 60 - 59 = 46. The draw thus scatters the resting place
// around the middle of the sector.
TEST_F(WheelModelTest, TargetAngleValues) {
    const struct {
        std::int32_t sectors, revs, index, draw;
        double expected;
    } cases[] = {
        {12, 6, 0, 14, 2190},
        {12, 6, 11, 0, 2160 - 330 + 45 - 15 - 14},
        {26, 1, 0, 0, 405 - 180.0 / 26 - 5},
        {26, 1, 0, 10, 405 - 180.0 / 26 + 5},
        {3, 1, 2, 0, 46},
        {3, 1, 2, 117, 163},
    };
    for (const auto& c : cases) {
        model.Settings.Sectors = c.sectors;
        model.Settings.Revs = c.revs;
        random.script[360 / c.sectors - 2] = {c.draw};
        EXPECT_NEAR(static_cast<double>(model.TargetAngle(c.index)), c.expected, 1e-9)
            << c.sectors << " sectors, index " << c.index << ", draw " << c.draw;
    }
}

TEST_F(WheelModelTest, TargetRestsInsideTheChosenSector) {
    for (std::int32_t sectors : {3, 12, 26}) {
        for (std::int32_t revs : {1, 10}) {
            const std::int32_t d = 360 / sectors;
            const long double w = 360.0L / sectors;
            for (std::int32_t index = 0; index < sectors; ++index) {
                // The smallest and largest results of Random(d - 2). If both ends stay inside the
                // sector, so do the draws between them.
                for (std::int32_t draw : {0, d - 3}) {
                    model.Settings.Sectors = sectors;
                    model.Settings.Revs = revs;
                    random.script[d - 2] = {draw};
                    const long double target = model.TargetAngle(index);
                    // Where the pointer (screen angle 45) falls on the wheel at rest.
                    long double onWheel = std::fmod(45.0L - target, 360.0L);
                    // fmod keeps the sign of its first argument, so targets above 45 give a
                    // negative remainder. For target 2190 it is -345, which becomes 15, the middle
                    // of sector 0 when there are 12.
                    if (onWheel < 0) onWheel += 360;
                    SCOPED_TRACE(testing::Message() << sectors << " sectors, revs " << revs
                                                    << ", index " << index << ", draw " << draw);
                    // Strict comparisons: resting exactly on a line between two sectors would
                    // leave the winner ambiguous.
                    EXPECT_GT(onWheel, w * index);
                    EXPECT_LT(onWheel, w * (index + 1));
                    EXPECT_NEAR(static_cast<double>(target), revs * 360.0, 360.0);
                }
            }
        }
    }
}

// The pointer reading starts at 0, as -45 / 120 truncates to 0, and the farthest target, 163,
// still gives 118 / 120 = 0. The wheel turns without the reading changing, so silence is correct
// here.
TEST_F(WheelModelTest, ThreeSectorsOneRevToIndexTwoNeverClicks) {
    model.Settings.Sectors = 3;
    model.Settings.Revs = 1;
    for (std::int32_t draw = 0; draw < 118; ++draw) {
        random.script[118] = {draw};
        ASSERT_EQ(Press('c'), TKeyAction::Spin);
        EXPECT_GE(model.Target, 46.0L);
        EXPECT_LE(model.Target, 163.0L);
        EXPECT_EQ(SpinToRest().clicks, 0) << "draw " << draw;
    }
}

TEST_F(WheelModelTest, KeyHandling) {
    // One row per key press. keyAfter is 0 when the key started a spin and otherwise the key, with
    // letters in upper case. previousMarked is the Used mark of the earlier winner afterwards: at
    // rest it is set even by a key that starts nothing, but not by Escape or during a spin.
    struct Case {
        const char* what;
        std::int32_t sectors;
        bool spinning;
        std::int32_t winner;
        char key;
        TKeyAction action;
        char keyAfter;
        std::int32_t winnerAfter;
        bool previousMarked;
    };
    const Case cases[] = {
        {"Escape at rest", 12, false, 3, 27, TKeyAction::Close, 27, 3, false},
        {"Escape while spinning", 12, true, 3, 27, TKeyAction::Close, 27, 3, false},
        {"letter while spinning", 12, true, 3, 'b', TKeyAction::None, 'B', 3, false},
        {"Enter while spinning", 12, true, 3, 13, TKeyAction::None, 13, 3, false},
        {"digit 1", 12, false, 3, '1', TKeyAction::Spin, 0, 0, true},
        {"digit 9", 12, false, -1, '9', TKeyAction::Spin, 0, 8, false},
        {"digit 0 starts nothing", 12, false, 4, '0', TKeyAction::None, '0', 4, true},
        {"digit beyond sectors", 3, false, 1, '4', TKeyAction::None, '4', 1, true},
        {"last digit in range", 3, false, 1, '3', TKeyAction::Spin, 0, 2, true},
        {"letter beyond sectors", 3, false, 1, 'D', TKeyAction::None, 'D', 1, true},
        {"lower case letter", 12, false, -1, 'c', TKeyAction::Spin, 0, 2, false},
        {"j with numbered sectors", 12, false, -1, 'j', TKeyAction::Spin, 0, 9, false},
        {"Z with 26 sectors", 26, false, 0, 'Z', TKeyAction::Spin, 0, 25, true},
        {"rigged to a used sector", 12, false, 0, 'A', TKeyAction::Spin, 0, 0, true},
        {"other character", 12, false, 5, '!', TKeyAction::None, '!', 5, true},
        {"byte beyond ASCII", 12, false, 5, '\xE9', TKeyAction::None, '\xE9', 5, true},
        {"Enter", 12, false, 2, 13, TKeyAction::Spin, 0, 7, true},
        {"Space", 12, false, 2, ' ', TKeyAction::Spin, 0, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedRandom script;
        // Serves Enter and Space, which draw their winner with Random(sectors) and so land on
        // index 7. Keys that name a sector make no such draw.
        script.script[c.sectors] = {7};
        TWheelModel m(script.Fn());
        m.Settings.Sectors = c.sectors;
        m.Spinning = c.spinning;
        m.Winner = c.winner;
        // A nonzero angle makes it visible whether the key reset the wheel or left it alone.
        m.Angle = 500;
        char key = c.key;
        EXPECT_EQ(m.HandleKey(key), c.action);
        EXPECT_EQ(key, c.keyAfter);
        EXPECT_EQ(m.Winner, c.winnerAfter);
        // Winner is -1 when nothing has won yet, and there is then no mark to look up.
        if (c.winner >= 0) {
            EXPECT_EQ(m.Used[static_cast<std::size_t>(c.winner)], c.previousMarked);
        }
        if (c.action == TKeyAction::Spin) {
            EXPECT_TRUE(m.Spinning);
            EXPECT_EQ(m.Angle, 0.0L); // every spin starts from 0
        } else {
            EXPECT_EQ(m.Spinning, c.spinning);
            EXPECT_EQ(m.Angle, 500.0L);
        }
    }
}

TEST_F(WheelModelTest, EliminationCycleWithThreeSectors) {
    model.Settings.Sectors = 3;
    model.Settings.Eliminate = true;
    model.NewGame();
    // Sector draws per spin; used sectors are drawn again.
    random.script[3] = {1, 1, 0, 0, 1, 2, 2};
    std::vector<std::int32_t> winners;
    for (int spin = 0; spin < 4; ++spin) {
        ASSERT_EQ(Press('\r'), TKeyAction::Spin);
        winners.push_back(model.Winner);
        SpinToRest();
    }
    // The fourth spin comes after all three have won: the used marks were reset and the
    // third winner may win again.
    EXPECT_EQ(winners, (std::vector<std::int32_t>{1, 0, 2, 2}));
    EXPECT_FALSE(model.Used[0]);
    EXPECT_FALSE(model.Used[1]);
}

TEST_F(WheelModelTest, UsedMarksClearWhenAllHaveWonEvenWithoutElimination) {
    model.Settings.Sectors = 3;
    model.Used[0] = model.Used[1] = model.Used[2] = true;
    model.Used[3] = true; // outside the game: left alone
    random.script[3] = {2};
    EXPECT_EQ(model.PickRandomSector(), 2);
    EXPECT_FALSE(model.Used[0] || model.Used[1] || model.Used[2]);
    EXPECT_TRUE(model.Used[3]);
}

// A new game may be started while the wheel is turning. Winner goes back to -1 and the marks are
// cleared, but Angle and Spinning stay, so the movement continues from where it was.
TEST_F(WheelModelTest, NewGameForgetsWinsButNotTheSpin) {
    model.Settings.Sectors = 3;
    random.script[118] = {5};
    Press('2');
    model.Used[0] = model.Used[2] = true;
    model.Tick({}, {});
    const long double angle = model.Angle;
    model.NewGame();
    EXPECT_EQ(model.Winner, -1);
    EXPECT_FALSE(model.Used[0] || model.Used[2]);
    EXPECT_TRUE(model.Spinning);
    EXPECT_EQ(model.Angle, angle);
}

// Numbers are index + 1. Letters run from A at index 0 to Z at 25, after which the labels go on
// with digits starting at "0", not with the sector's number.
TEST_F(WheelModelTest, SectorLabels) {
    const struct {
        bool alpha;
        std::int32_t index;
        const char* label;
    } cases[] = {{false, 0, "1"}, {false, 9, "10"}, {false, 25, "26"}, {true, 0, "A"},
                 {true, 25, "Z"}, {true, 26, "0"},  {true, 27, "1"}};
    for (const auto& c : cases) {
        model.Settings.Alpha = c.alpha;
        EXPECT_EQ(model.SectorLabel(c.index), c.label) << c.index;
    }
}

TEST_F(WheelModelTest, LoadAndSaveSettings) {
    // Revs is left out so that its default is used. 256 and 257 differ only in their low byte, 0
    // and 1, which decides the two flags.
    std::map<std::string, std::int32_t> store = {
        {"Sectors", 7}, {"Alpha", 256}, {"Eliminate", 257}, {"Friction", 40}};
    std::vector<std::pair<std::string, std::int32_t>> reads;
    model.Winner = 4;
    model.LoadGameSettings([&](const std::string& key, std::int32_t def) {
        reads.emplace_back(key, def);
        const auto it = store.find(key);
        return it == store.end() ? def : it->second;
    });
    // Fixes the key names, their order and the default passed with each one.
    EXPECT_EQ(reads,
              (std::vector<std::pair<std::string, std::int32_t>>{
                  {"Sectors", 12}, {"Alpha", 0}, {"Eliminate", 0}, {"Revs", 6}, {"Friction", 80}}));
    EXPECT_EQ(model.Settings.Sectors, 7);
    EXPECT_FALSE(model.Settings.Alpha); // only the low 8 bits count
    EXPECT_TRUE(model.Settings.Eliminate);
    EXPECT_EQ(model.Settings.Revs, 6);
    EXPECT_EQ(model.Settings.Friction, 40);
    // Loading settings also forgets the winner set above.
    EXPECT_EQ(model.Winner, -1);

    std::vector<std::pair<std::string, std::int32_t>> writes;
    model.SaveGameSettings(
        [&](const std::string& key, std::int32_t value) { writes.emplace_back(key, value); });
    // Flags are written as 0 or 1, so the 257 that was read comes back as 1.
    EXPECT_EQ(writes,
              (std::vector<std::pair<std::string, std::int32_t>>{
                  {"Sectors", 7}, {"Alpha", 0}, {"Eliminate", 1}, {"Revs", 6}, {"Friction", 40}}));
}

// A damaged settings file can put any value into the model; nothing may index past Used,
// divide by zero or hang.
TEST_F(WheelModelTest, DamagedSettingsStaySafe) {
    // Covers negative, zero, a single sector, sectors narrower than two degrees, and a count so
    // large that 360 / sectors is 0 in whole numbers.
    for (std::int32_t sectors : {-5, 0, 1, 300, 2147483647}) {
        SCOPED_TRACE(sectors);
        std::mt19937 engine(static_cast<std::mt19937::result_type>(sectors));
        TWheelModel m([&engine](std::int32_t n) {
            // uniform_int_distribution needs its lower bound to be no greater than its upper one,
            // so requests of zero or less are answered here. With 300 sectors, for example, 360 /
            // 300 - 2 is -1.
            return n <= 0 ? 0 : std::uniform_int_distribution<std::int32_t>(0, n - 1)(engine);
        });
        m.Settings.Sectors = sectors;
        m.Settings.Eliminate = true;
        // At 100 the plain divisor 100 - friction would be 0. The angle must stay finite, and the
        // spin must be over within the three ticks below.
        m.Settings.Friction = 100;
        m.Used.fill(true);
        m.NewGame();
        // Several spins in a row let the marks left by earlier winners affect the later draws.
        for (int spin = 0; spin < 5; ++spin) {
            char key = ' ';
            m.HandleKey(key);
            EXPECT_TRUE(std::isfinite(static_cast<double>(m.Target)));
            for (int tick = 0; tick < 3; ++tick) {
                m.Tick({}, {});
            }
            EXPECT_FALSE(m.Spinning);
            EXPECT_TRUE(std::isfinite(static_cast<double>(m.Angle)));
        }
    }
}

} // namespace
} // namespace gyrovant
