/*
 * Checks a window frame that the program draws itself, through three fixed frame descriptions that
 * differ only in their flags. The tests ask for button rectangles and feed their centres back into
 * the hit test, so layout and hit testing must agree. They then measure how titles are shortened
 * to the room available, and finally paint a whole frame into an image and inspect its pixels. No
 * test changes the shared frames, so order does not matter.
 */
#include "platform/OwnFrame.h"

#include "platform/QtCanvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>

namespace gyrovant {
namespace {

// The frames the program's windows draw: the sizeable main window with minimise, maximise and
// close; the About box with close alone; New Game with none.
constexpr TOwnFrame MainFrame{true, true, true};
// The first flag by itself gives the close button and neither of the other two.
constexpr TOwnFrame AboutFrame{true, false, false};
constexpr TOwnFrame NewGameFrame{false, false, false};

// Integer halves still land inside a rectangle one pixel wide whose right side is exclusive: from
// 5 to 6 gives 5.
TPoint Centre(const TRect& r) {
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Corners reach further along an edge than the edge is thick: x = 3 is already client at y = 30,
// yet (10, 1) still counts as the top left corner.
TEST(OwnFrame, PointsOfTheMainWindow) {
    const int w = 600;
    const int h = 500;
    const struct {
        TPoint At;
        TFrameHit Hit;
    } cases[] = {
        {{300, 250}, TFrameHit::Client},
        {{3, 30}, TFrameHit::Client},
        {{596, 496}, TFrameHit::Client},
        {{100, 15}, TFrameHit::Caption},
        {{0, 250}, TFrameHit::Left},
        {{599, 250}, TFrameHit::Right},
        {{300, 0}, TFrameHit::Top},
        {{300, 499}, TFrameHit::Bottom},
        {{0, 0}, TFrameHit::TopLeft},
        {{10, 1}, TFrameHit::TopLeft},
        {{1, 10}, TFrameHit::TopLeft},
        {{590, 0}, TFrameHit::TopRight},
        {{2, 495}, TFrameHit::BottomLeft},
        {{599, 499}, TFrameHit::BottomRight},
        {Centre(MainFrame.ButtonRect(TFrameHit::Close, w)), TFrameHit::Close},
        {Centre(MainFrame.ButtonRect(TFrameHit::Maximize, w)), TFrameHit::Maximize},
        {Centre(MainFrame.ButtonRect(TFrameHit::Minimize, w)), TFrameHit::Minimize},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainFrame.HitTest(c.At.x, c.At.y, w, h), c.Hit) << c.At.x << "," << c.At.y;
    }
    // Close rightmost, then maximise, then minimise, none overlapping.
    const TRect close = MainFrame.ButtonRect(TFrameHit::Close, w);
    const TRect maximize = MainFrame.ButtonRect(TFrameHit::Maximize, w);
    const TRect minimize = MainFrame.ButtonRect(TFrameHit::Minimize, w);
    // Right sides are exclusive, so buttons that merely touch pass.
    EXPECT_LE(close.Right, w - TOwnFrame::Margins.Right);
    EXPECT_LE(maximize.Right, close.Left);
    EXPECT_LE(minimize.Right, maximize.Left);
    EXPECT_LE(close.Bottom, TOwnFrame::Margins.Top);
}

TEST(OwnFrame, DialogsHaveOnlyTheirButtonsAndDoNotResize) {
    const int w = 204;
    const int h = 272;
    for (const TFrameHit button : {TFrameHit::Minimize, TFrameHit::Maximize, TFrameHit::Close}) {
        // A button the frame lacks has an empty rectangle, not a reserved gap.
        EXPECT_EQ(NewGameFrame.ButtonRect(button, w), TRect{});
    }
    EXPECT_EQ(AboutFrame.ButtonRect(TFrameHit::Minimize, w), TRect{});
    EXPECT_EQ(AboutFrame.ButtonRect(TFrameHit::Maximize, w), TRect{});
    EXPECT_EQ(AboutFrame.HitTest(Centre(AboutFrame.ButtonRect(TFrameHit::Close, w)).x, 15, w, h),
              TFrameHit::Close);
    // Where the main window would have its buttons and its edges, a dialog has its caption:
    // it moves, and nothing else.
    for (const TPoint at : {TPoint{w - 10, 15}, TPoint{w - 60, 15}, TPoint{0, 100},
                            TPoint{w - 1, h - 1}, TPoint{100, 0}}) {
        EXPECT_EQ(NewGameFrame.HitTest(at.x, at.y, w, h), TFrameHit::Caption)
            << at.x << "," << at.y;
    }
}

TEST(OwnFrame, CaptionsShowWholeWhereTheyFit) {
    QImage image(300, 40, QImage::Format_RGB32);
    TQtCanvas canvas(image);
    canvas.Font.Name = "MS Sans Serif";
    canvas.Font.Size = 9;
    canvas.Font.Bold = true;
    // The designed widths: New Game's 198 pixels and About's 282, each with the frame's sides.
    const int sides = TOwnFrame::Margins.Left + TOwnFrame::Margins.Right;
    EXPECT_EQ(NewGameFrame.FittedTitle(canvas, "Gyrovant", 198 + sides), "Gyrovant");
    EXPECT_EQ(AboutFrame.FittedTitle(canvas, "About", 282 + sides), "About");

    const std::string cut =
        AboutFrame.FittedTitle(canvas, "A caption far too long for a narrow dialog", 120);
    // Stops the test before the substr below, which would throw on a string shorter than three
    // characters; four also demands some text before the dots.
    ASSERT_GE(cut.size(), 4U);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_LE(canvas.TextWidth(cut), AboutFrame.ButtonRect(TFrameHit::Close, 120).Left);
    // Where nothing useful fits, the title is empty rather than bare dots.
    EXPECT_EQ(NewGameFrame.FittedTitle(canvas, "Gyrovant", 12), "");
}

TEST(OwnFrame, PaintsOnlyOutsideTheClientArea) {
    const int w = 120;
    const int h = 90;
    QImage image(w, h, QImage::Format_RGB32);
    // The alpha byte is FF because pixel() reports RGB32 pixels as opaque; otherwise no comparison
    // below could match.
    const QRgb ground = 0xFF123456;
    image.fill(ground);
    {
        TQtCanvas canvas(image);
        TOwnFrame::TLook look;
        look.Title = "Gyrovant";
        look.Active = true;
        look.Hover = TFrameHit::Close;
        MainFrame.Paint(canvas, w, h, look);
    }
    const TMargins m = TOwnFrame::Margins;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool client = x >= m.Left && x < w - m.Right && y >= m.Top && y < h - m.Bottom;
            // Works both ways: a client pixel must keep the ground colour and a frame pixel must
            // have lost it, so gaps in the frame fail too.
            ASSERT_EQ(image.pixel(x, y) == ground, client) << x << "," << y;
        }
    }
}

} // namespace
} // namespace gyrovant
