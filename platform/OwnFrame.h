#pragma once
// The frame a window draws around itself where the window system draws none (Wayland): a
// caption with the title and exactly the buttons the design has, and a thin border. Its size
// is fixed, so the outer size of a window is known before it is first on screen.

#include "platform/Canvas.h"

#include <string>

namespace gyrovant {

struct TMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TMargins&, const TMargins&) = default;
};

// What a point of the window is to the frame.
enum class TFrameHit {
    Client,
    Caption,
    Minimize,
    Maximize,
    Close,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

struct TOwnFrame {
    // The buttons, from right to left: close, maximise, minimise.
    bool CloseButton = false;
    bool MinMaxButtons = false;
    // The edges and corners resize the window.
    bool Sizeable = false;

    static constexpr TMargins Margins{3, 30, 3, 3};

    // The button's square in a window this wide; empty when the design has no such button.
    TRect ButtonRect(TFrameHit button, int width) const;
    TFrameHit HitTest(int x, int y, int width, int height) const;

    struct TLook {
        std::string Title;
        bool Active = false;
        bool Maximized = false;
        TFrameHit Hover = TFrameHit::Client;
        TFrameHit Pressed = TFrameHit::Client;
    };
    // Draws the frame of a window of this size, outside the client area only.
    void Paint(TCanvas& canvas, int width, int height, const TLook& look) const;

    // The title cut with "..." to fit the caption; whole when it fits.
    std::string FittedTitle(TCanvas& canvas, const std::string& title, int width) const;
};

} // namespace gyrovant
