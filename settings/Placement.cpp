#include "settings/Placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace gyrovant {

namespace {

// Space kept at the desktop's right and bottom for a restored window's top-left corner.
constexpr std::int64_t EdgeMargin = 32;
// A damaged size must not leave a window too small to find.
constexpr int MinSide = 100;

// A box in 64 bits: stored values are any 32-bit numbers, and their sums must not wrap.
struct TBox {
    std::int64_t Left, Top, Right, Bottom;
};

// How far apart two boxes are, squared; 0 when they overlap or touch.
std::int64_t GapSquared(const TBox& a, const TBox& b) {
    const std::int64_t dx = std::max({std::int64_t{0}, b.Left - a.Right, a.Left - b.Right});
    const std::int64_t dy = std::max({std::int64_t{0}, b.Top - a.Bottom, a.Top - b.Bottom});
    return dx * dx + dy * dy;
}

bool Overlap(const TBox& a, const TBox& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TBox BoxOf(const TRect& r) {
    return {r.Left, r.Top, r.Right, r.Bottom};
}

int RestoredSide(std::int32_t stored, int current, int maxSide) {
    if (stored <= 0) return current;
    return std::clamp<std::int32_t>(stored, MinSide, std::max(maxSide, MinSide));
}

// Onto [low, high) whole where the window fits, else from low on.
std::int64_t Onto(std::int64_t position, std::int64_t size, std::int64_t low, std::int64_t high) {
    return std::max(low, std::min(position, high - size));
}

int ToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

TRect RestoredRect(const TStoredPlacement& stored, TSize current, bool sizeable,
                   const TScreenLayout& screens) {
    std::int64_t left = stored.Left;
    if (left + EdgeMargin >= screens.Desktop.cx) left = 0;
    std::int64_t top = stored.Top;
    if (top + EdgeMargin >= screens.Desktop.cy) top = 0;
    const int width =
        sizeable ? RestoredSide(stored.Width, current.cx, screens.MaxSide) : current.cx;
    const int height =
        sizeable ? RestoredSide(stored.Height, current.cy, screens.MaxSide) : current.cy;

    // A window that no monitor shows (one that is gone, a position from another desktop)
    // could be neither seen nor moved.
    const TBox window{left, top, left + std::max(width, 1), top + std::max(height, 1)};
    const auto& areas = screens.WorkAreas;
    const bool shown = std::any_of(areas.begin(), areas.end(),
                                   [&](const TRect& area) { return Overlap(window, BoxOf(area)); });
    if (!shown && !areas.empty()) {
        const TRect& nearest =
            *std::min_element(areas.begin(), areas.end(), [&](const TRect& a, const TRect& b) {
                return GapSquared(window, BoxOf(a)) < GapSquared(window, BoxOf(b));
            });
        left = Onto(left, width, nearest.Left, nearest.Right);
        top = Onto(top, height, nearest.Top, nearest.Bottom);
    }
    const int l = ToInt(left), t = ToInt(top);
    return {l, t, ToInt(std::int64_t{l} + width), ToInt(std::int64_t{t} + height)};
}

} // namespace gyrovant
