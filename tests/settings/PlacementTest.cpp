#include "settings/Placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace gyrovant {
namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// One 1920 x 1080 monitor, or two side by side whose right one is shorter and has a panel
// on top: the desktop is the box around them, so part of it is on no monitor.
const TScreenLayout OneMonitor{{1920, 1080}, {{0, 0, 1920, 1080}}};
const TScreenLayout TwoMonitors{{3200, 1080}, {{0, 0, 1920, 1080}, {1920, 30, 3200, 720}}};

TEST(RestoredRectTest, PositionSizeAndLostMonitors) {
    const TSize current{519, 464};
    const struct {
        const char* name;
        TStoredPlacement stored;
        bool sizeable;
        const TScreenLayout& screens;
        TRect expected;
    } cases[] = {
        // Only the right and bottom edges are tested, 32 pixels in.
        {"5000 gives 0", {5000, 4, 519, 464}, true, OneMonitor, {0, 4, 519, 468}},
        {"1888 gives 0", {1888, 4, 519, 464}, true, OneMonitor, {0, 4, 519, 468}},
        {"1887 stays", {1887, 4, 519, 464}, true, OneMonitor, {1887, 4, 2406, 468}},
        {"-300 stays", {-300, 4, 519, 464}, true, OneMonitor, {-300, 4, 219, 468}},
        {"top 1048 gives 0", {4, 1048, 519, 464}, true, OneMonitor, {4, 0, 523, 464}},
        {"top 1047 stays", {4, 1047, 519, 464}, true, OneMonitor, {4, 1047, 523, 1511}},
        {"top -20 stays", {4, -20, 519, 464}, true, OneMonitor, {4, -20, 523, 444}},
        {"largest left", {Max32, 4, 519, 464}, true, OneMonitor, {0, 4, 519, 468}},
        // Sizes as stored, between the floor and the picture's limit, not the desktop's.
        {"wider than the desktop", {0, 0, 3000, 50}, true, OneMonitor, {0, 0, 3000, 100}},
        {"larger than the desktop", {0, 0, 2000, 1200}, true, OneMonitor, {0, 0, 2000, 1200}},
        {"99 gives 100", {0, 0, 99, 1}, true, OneMonitor, {0, 0, 100, 100}},
        {"past the limit", {0, 0, Max32, 40000}, true, OneMonitor, {0, 0, 16384, 16384}},
        {"0 keeps the size", {0, 0, 0, -1}, true, OneMonitor, {0, 0, 519, 464}},
        {"least keeps the size", {0, 0, Min32, Min32}, true, OneMonitor, {0, 0, 519, 464}},
        {"fixed border keeps the size", {10, 20, 800, 600}, false, OneMonitor, {10, 20, 529, 484}},
        // Shown at least in part: kept exactly, across the seam and partly off the desktop.
        {"across the seam", {1870, 300, 519, 464}, true, TwoMonitors, {1870, 300, 2389, 764}},
        {"right monitor's panel", {2100, 10, 519, 464}, true, TwoMonitors, {2100, 10, 2619, 474}},
        {"mostly below the right",
         {2000, 690, 519, 464},
         true,
         TwoMonitors,
         {2000, 690, 2519, 1154}},
        {"partly left of all", {-60, 500, 519, 464}, true, TwoMonitors, {-60, 500, 459, 964}},
        {"partly above", {1900, -49, 519, 464}, true, TwoMonitors, {1900, -49, 2419, 415}},
        // Shown by no monitor: onto the nearest one's usable area, whole where it fits.
        {"below the right", {2100, 800, 519, 464}, true, TwoMonitors, {2100, 256, 2619, 720}},
        {"far up-left", {-5000, -5000, 519, 464}, true, TwoMonitors, {0, 0, 519, 464}},
        {"just left of all", {-519, 500, 519, 464}, true, TwoMonitors, {0, 500, 519, 964}},
        {"least top", {4, Min32, 519, 464}, true, OneMonitor, {4, 0, 523, 464}},
        {"taller than the monitor",
         {2100, 800, 519, 2000},
         true,
         TwoMonitors,
         {2100, 30, 2619, 2030}},
        // No monitors known: nothing to move onto.
        {"no monitors",
         {-5000, -5000, 519, 464},
         true,
         {{1920, 1080}, {}},
         {-5000, -5000, -4481, -4536}},
    };
    for (const auto& c : cases) {
        const TRect got = RestoredRect(c.stored, current, c.sizeable, c.screens);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << got.Left << "," << got.Top << " "
                                   << got.Width() << "x" << got.Height();
    }
}

TEST(RestoredRectTest, LimitFollowsTheLayout) {
    TScreenLayout atScale2 = OneMonitor;
    atScale2.MaxSide = 8192;
    EXPECT_EQ(RestoredRect({0, 0, 10000, 5000}, {519, 464}, true, atScale2),
              (TRect{0, 0, 8192, 5000}));
}

} // namespace
} // namespace gyrovant
