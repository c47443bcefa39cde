#include "game/CommandLine.h"

#include "tests/support/ScopedEnv.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace gyrovant {
namespace {

// Qt takes any number for its scale variables; only finite factors from 0.1 to 10 reach it, and
// a list with any other is dropped whole, with one line on standard error.
TEST(ScaleFactorsTest, OnlyFactorsFromATenthToTenReachQt) {
    const struct {
        const char* name;
        const char* value;
        bool kept;
    } cases[] = {
        {"QT_SCALE_FACTOR", "1", true},
        {"QT_SCALE_FACTOR", "0.1", true},
        {"QT_SCALE_FACTOR", "10", true},
        {"QT_SCALE_FACTOR", " 1.5 ", true},
        {"QT_SCALE_FACTOR", "2e0", true},
        {"QT_SCALE_FACTOR", "0", false},
        {"QT_SCALE_FACTOR", "0.09", false},
        {"QT_SCALE_FACTOR", "10.01", false},
        {"QT_SCALE_FACTOR", "-1", false},
        {"QT_SCALE_FACTOR", "inf", false},
        {"QT_SCALE_FACTOR", "nan", false},
        {"QT_SCALE_FACTOR", "1x", false},
        {"QT_SCALE_FACTOR", "1\n2", false},
        {"QT_SCREEN_SCALE_FACTORS", "1.5;2", true},
        {"QT_SCREEN_SCALE_FACTORS", "DP-1=2;HDMI-1=1.25", true},
        {"QT_SCREEN_SCALE_FACTORS", "2;", true},
        {"QT_SCREEN_SCALE_FACTORS", "2;0", false},
        {"QT_SCREEN_SCALE_FACTORS", "DP-1=2;HDMI-1=", false},
        {"QT_SCREEN_SCALE_FACTORS", "DP-1=1000", false},
        {"QT_FONT_DPI", "96", true},
        {"QT_FONT_DPI", "10", true},
        {"QT_FONT_DPI", "960", true},
        {"QT_FONT_DPI", "9600", false},
        {"QT_FONT_DPI", "100000", false},
        {"QT_FONT_DPI", "9", false},
        {"QT_FONT_DPI", "96.5", false},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.name) + "=" + testing::PrintToString(c.value);
        TScopedEnv env;
        env.Unset("QT_SCALE_FACTOR");
        env.Unset("QT_SCREEN_SCALE_FACTORS");
        env.Unset("QT_FONT_DPI");
        env.Set(c.name, c.value);
        testing::internal::CaptureStderr();
        IgnoreBadScaleFactors();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(qgetenv(c.name), c.kept ? QByteArray(c.value) : QByteArray()) << name;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.kept ? 0 : 1)
            << name << ": " << said;
    }
}

// The scale is the product of every route: the factors, and the font resolution of the
// variable or else of the display. Usable alone, together they may not be; then all are left
// out and the game starts at scale 1, with one line.
TEST(ScaleFactorsTest, TheWholeScaleOfEveryRouteIsBounded) {
    const struct {
        const char* scale;
        const char* screens;
        const char* fontDpi;
        std::optional<double> displayDpi;
        const char* after; // the three variables after, "|"-separated
        int lines;
    } cases[] = {
        {"10", "10", "", {}, "||", 1},         {"0.1", "0.1", "", {}, "||", 1},
        {"2", "1;6", "", {}, "||", 1},     // one screen at 12
        {"2", "1;5", "", {}, "2|1;5|", 0}, // each screen within
        {"5", "", "", 192.0, "5||", 0},    // 5 at 192 dpi: 10
        {"5", "", "", 240.0, "||96", 1},   // 12.5
        {"", "", "", 9600.0, "||96", 1},   // the display alone
        {"", "", "", 9.0, "||96", 1},          {"", "", "", 144.0, "||", 0},
        {"", "", "960", 9600.0, "||960", 0},   // the variable overrides the display
        {"2", "", "960", {}, "||96", 1},       // 20
        {"0.5", "", "", 9600.0, "0.5||96", 1}, // the display's line; then 0.5
    };
    for (const auto& c : cases) {
        const std::string name = std::string("scale ") + c.scale + ", screens " + c.screens +
                                 ", font dpi " + c.fontDpi + ", display " +
                                 (c.displayDpi ? std::to_string(*c.displayDpi) : "none");
        TScopedEnv env;
        for (const auto& [variable, value] : {std::pair{"QT_SCALE_FACTOR", c.scale},
                                              {"QT_SCREEN_SCALE_FACTORS", c.screens},
                                              {"QT_FONT_DPI", c.fontDpi}}) {
            if (*value != '\0')
                env.Set(variable, value);
            else
                env.Unset(variable);
        }
        testing::internal::CaptureStderr();
        IgnoreBadScaleFactors(c.displayDpi);
        const std::string said = testing::internal::GetCapturedStderr();
        const QByteArray after = qgetenv("QT_SCALE_FACTOR") + "|" +
                                 qgetenv("QT_SCREEN_SCALE_FACTORS") + "|" + qgetenv("QT_FONT_DPI");
        EXPECT_EQ(after, c.after) << name;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.lines) << name << ": " << said;
    }
}

} // namespace
} // namespace gyrovant
