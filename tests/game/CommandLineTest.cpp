#include "game/CommandLine.h"

#include "tests/support/ScopedEnv.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.name) + "=" + testing::PrintToString(c.value);
        TScopedEnv env;
        env.Unset("QT_SCALE_FACTOR");
        env.Unset("QT_SCREEN_SCALE_FACTORS");
        env.Set(c.name, c.value);
        testing::internal::CaptureStderr();
        IgnoreBadScaleFactors();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(qgetenv(c.name), c.kept ? QByteArray(c.value) : QByteArray()) << name;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.kept ? 0 : 1)
            << name << ": " << said;
    }
}

} // namespace
} // namespace gyrovant
