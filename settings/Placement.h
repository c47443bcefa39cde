#pragma once
// Where a restored window goes: a pure function from the stored placement, the window's
// current size and the screens to the window's outer rectangle.

#include "platform/Canvas.h"

#include <cstdint>
#include <vector>

namespace gyrovant {

// The four stored values, each already read with the window's current value as its default.
struct TStoredPlacement {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

struct TScreenLayout {
    // The whole virtual desktop over all monitors.
    TSize Desktop;
    // Each monitor's usable area; none where the platform tells nothing.
    std::vector<TRect> WorkAreas;
    // The largest outer side the window system and the picture can hold.
    int MaxSide = 16384;
};

// The outer rectangle of a window restored from the stored values. A position whose left
// (top) edge plus 32 reaches the desktop's width (height) becomes 0; nothing else about it is
// checked. Only a sizeable window takes the stored size, between 100 and the layout's
// largest side; a stored size of 0 or less keeps the current one. A window that no monitor
// would show at all moves onto the nearest monitor's usable area, whole where it fits.
TRect RestoredRect(const TStoredPlacement& stored, TSize current, bool sizeable,
                   const TScreenLayout& screens);

} // namespace gyrovant
