/*
 * Lays out, hit-tests and paints a window frame made of a caption and thin borders. ButtonRect is
 * the one source of button positions: HitTest, FittedTitle and Paint all ask it, so what is drawn,
 * what is clickable and where the title ends stay in step. Nothing is stored between calls; the
 * window's size and look come in as arguments, in pixels from the window's top-left corner.
 */
#include "platform/OwnFrame.h"

namespace gyrovant {

namespace {

// The buttons span rows 4 to 25, which fits the 30-pixel caption and clears the 3-pixel resize
// band; a change to one of these sizes has to keep both true.
constexpr int ButtonSize = 22;
constexpr int ButtonTop = 4;
constexpr int ButtonsRight = 5; // from the window's right edge
constexpr int ButtonGap = 2;
constexpr int TitleLeft = 8;
// The outer band that resizes a sizeable window, and how far along an edge its corner reaches.
constexpr int ResizeBand = 3;
constexpr int CornerReach = 16;

// Right and bottom are outside, so the empty rectangle of an absent button contains no point.
bool Inside(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

TFont TitleFont(bool active) {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Size = 9;
    font.Bold = true;
    font.Color = active ? clBtnText : ReadableOn(clGrayText, clBtnFace);
    return font;
}

} // namespace

// Slots count only the buttons present, from the right. In a window 400 wide with all three, close
// spans x 373 to 395, maximise 349 to 371 and minimise 325 to 347; without a close button,
// maximise moves into 373 to 395.
TRect TOwnFrame::ButtonRect(TFrameHit button, int width) const {
    int slot = 0;
    for (const TFrameHit each : {TFrameHit::Close, TFrameHit::Maximize, TFrameHit::Minimize}) {
        const bool present = each == TFrameHit::Close ? CloseButton : MinMaxButtons;
        if (!present) continue;
        if (each == button) {
            const int right = width - ButtonsRight - slot * (ButtonSize + ButtonGap);
            return {right - ButtonSize, ButtonTop, right, ButtonTop + ButtonSize};
        }
        ++slot;
    }
    return {};
}

// The order of the tests decides: client area first, then resize edges, then buttons, and whatever
// is left is caption, including the thin borders of a window that is not sizeable.
TFrameHit TOwnFrame::HitTest(int x, int y, int width, int height) const {
    const TMargins m = Margins;
    if (x >= m.Left && x < width - m.Right && y >= m.Top && y < height - m.Bottom)
        return TFrameHit::Client;
    if (Sizeable) {
        const bool top = y < ResizeBand;
        const bool bottom = y >= height - ResizeBand;
        // A corner reaches 16 pixels along both of its edges but only 3 deep: (10, 1) and (1, 10)
        // are both TopLeft, while (1, 100) is Left in a tall window.
        const bool left = x < ResizeBand || ((top || bottom) && x < CornerReach);
        const bool right = x >= width - ResizeBand || ((top || bottom) && x >= width - CornerReach);
        const bool nearTop = top || ((left || right) && y < CornerReach);
        const bool nearBottom = bottom || ((left || right) && y >= height - CornerReach);
        // Corners go before plain edges, because left or right is also true at a corner.
        if (nearTop && left) return TFrameHit::TopLeft;
        if (nearTop && right) return TFrameHit::TopRight;
        if (nearBottom && left) return TFrameHit::BottomLeft;
        if (nearBottom && right) return TFrameHit::BottomRight;
        if (left) return TFrameHit::Left;
        if (right) return TFrameHit::Right;
        if (top) return TFrameHit::Top;
        if (bottom) return TFrameHit::Bottom;
    }
    for (const TFrameHit button : {TFrameHit::Close, TFrameHit::Maximize, TFrameHit::Minimize}) {
        if (Inside(ButtonRect(button, width), x, y)) return button;
    }
    return TFrameHit::Caption;
}

std::string TOwnFrame::FittedTitle(TCanvas& canvas, const std::string& title, int width) const {
    int right = width - ButtonsRight;
    for (const TFrameHit button : {TFrameHit::Close, TFrameHit::Maximize, TFrameHit::Minimize}) {
        const TRect r = ButtonRect(button, width);
        // The loop runs from right to left, so the last button present sets the limit. At width
        // 400 with all three, right is 325 - 2 = 323 and the room is 315.
        if (r.Width() > 0) right = r.Left - ButtonGap;
    }
    const int room = right - TitleLeft;
    if (canvas.TextWidth(title) <= room) return title;
    std::string cut = title;
    while (!cut.empty() && canvas.TextWidth(cut + "...") > room)
        cut.pop_back();
    // When not even one character fits with the dots, the result is empty and Paint draws no
    // title.
    return cut.empty() ? std::string() : cut + "...";
}

void TOwnFrame::Paint(TCanvas& canvas, int width, int height, const TLook& look) const {
    const TMargins m = Margins;
    canvas.Brush.Color = clBtnFace;
    // Top and bottom bands take the full width and the side bands fill the height between them, so
    // the client area is not painted over.
    canvas.FillRect({0, 0, width, m.Top});
    canvas.FillRect({0, height - m.Bottom, width, height});
    canvas.FillRect({0, m.Top, m.Left, height - m.Bottom});
    canvas.FillRect({width - m.Right, m.Top, width, height - m.Bottom});
    // The outline, and the caption's lower edge.
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBtnShadow;
    canvas.MoveTo(0, 0);
    canvas.LineTo(width - 1, 0);
    canvas.LineTo(width - 1, height - 1);
    canvas.LineTo(0, height - 1);
    canvas.LineTo(0, 0);
    canvas.MoveTo(m.Left - 1, m.Top - 1);
    // The Qt canvas leaves out a line's end pixel, so this reaches one pixel past the client area
    // on either side: x 2 to 397 at width 400.
    canvas.LineTo(width - m.Right + 1, m.Top - 1);

    // Set before FittedTitle, which measures with the canvas's current font; its colour also draws
    // the button signs below.
    canvas.Font = TitleFont(look.Active);
    const std::string title = FittedTitle(canvas, look.Title, width);
    if (!title.empty()) {
        const int textHeight = canvas.TextHeight(title);
        const bool antialiased = canvas.Antialiased;
        canvas.Antialiased = true;
        canvas.TextOut(TitleLeft, (m.Top - textHeight) / 2, title);
        canvas.Antialiased = antialiased;
    }

    for (const TFrameHit button : {TFrameHit::Close, TFrameHit::Maximize, TFrameHit::Minimize}) {
        const TRect r = ButtonRect(button, width);
        if (r.Width() == 0) continue;
        TColor face = clBtnFace;
        // Client in Pressed means no button is held. While one is held, hovering over another does
        // not light it up.
        if (button == look.Pressed || (look.Pressed == TFrameHit::Client && button == look.Hover)) {
            face = button == look.Pressed ? clBtnShadow : clBtnHighlight;
            canvas.Brush.Color = face;
            canvas.FillRect(r);
        }
        canvas.Pen.Color = canvas.Font.Color;
        const int cx = r.Left + ButtonSize / 2;
        const int cy = r.Top + ButtonSize / 2;
        switch (button) {
        case TFrameHit::Close:
            // Two pixels thick, each stroke drawn twice side by side.
            for (const int dx : {0, 1}) {
                // End points lie one step past the last pixel wanted: this stroke covers cx - 4 to
                // cx + 4, nine pixels.
                canvas.MoveTo(cx - 4 + dx, cy - 4);
                canvas.LineTo(cx + 5 + dx, cy + 5);
                canvas.MoveTo(cx + 4 + dx, cy - 4);
                canvas.LineTo(cx - 5 + dx, cy + 5);
            }
            break;
        case TFrameHit::Minimize:
            canvas.Brush.Color = canvas.Font.Color;
            canvas.FillRect({cx - 5, cy + 3, cx + 5, cy + 5});
            break;
        case TFrameHit::Maximize: {
            // Draws a small window outline with a two-pixel title edge and one-pixel sides; right
            // and bottom are exclusive.
            const auto box = [&canvas](int left, int top, int right, int bottom) {
                canvas.Brush.Color = canvas.Font.Color;
                canvas.FillRect({left, top, right, top + 2});
                canvas.MoveTo(left, top);
                canvas.LineTo(left, bottom - 1);
                canvas.LineTo(right - 1, bottom - 1);
                canvas.LineTo(right - 1, top);
            };
            if (look.Maximized) {
                box(cx - 2, cy - 6, cx + 6, cy + 1);
                // The front box overlaps the lower left of the back one, so its area is cleared
                // first, in the colour the button has now, hovered or pressed included.
                canvas.Brush.Color = face;
                canvas.FillRect({cx - 6, cy - 2, cx + 2, cy + 5});
                box(cx - 6, cy - 2, cx + 2, cy + 5);
            } else {
                box(cx - 5, cy - 5, cx + 5, cy + 5);
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace gyrovant
