/*
 * Checks how RenderWheel turns a TWheelModel and a window size into a picture, in two ways. Most
 * tests set fields of a model, render it onto a recording canvas and compare the call strings, so
 * they depend on the exact wording and order of the calls. The last two paint into a QImage
 * through the Qt canvas and read the pixels back, where real colours and edges matter.
 * TextWithShadow and CentredText are also called directly, on canvases of their own.
 */
#include "game/WheelRenderer.h"

#include "platform/QtCanvas.h"
#include "platform/RecordingCanvas.h"

#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace gyrovant {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

// Keeps the calls in drawing order, so an index into the result is the index of the wedge, peg or
// label. "Ellipse" picks up the hub as well as the pegs, the hub coming last.
std::vector<std::string> CallsStarting(const std::vector<std::string>& calls,
                                       const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // With a start position of 0, rfind can match at the front only, which makes it a prefix
        // test.
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
}

// The colour each label is drawn in: the last of the three TextOuts of each label.
std::vector<std::string> LabelColours(const std::vector<std::string>& calls) {
    std::vector<std::string> colours;
    const std::vector<std::string> texts = CallsStarting(calls, "TextOut");
    // Entries 0 and 1 are the first label's shadows and 2 is its face, then 5, 8 and so on. A
    // badge is also three TextOuts, so when one is drawn it adds a last entry after those of the
    // sectors.
    for (std::size_t i = 2; i < texts.size(); i += 3) {
        // The colour is the last word of a TextOut call, so the cut is made at the last space; the
        // label itself may contain spaces.
        colours.push_back(texts[i].substr(texts[i].rfind(' ') + 1));
    }
    return colours;
}

// GoogleTest builds a new fixture for each test, so every test starts from a fresh model and an
// empty canvas. The model's number source always returns 0, which keeps chance out of the expected
// calls.
class WheelRendererTest : public testing::Test {
protected:
    TWheelModel Model{[](std::int32_t) { return 0; }};
    TRecordingCanvas Canvas;

    // Returns a reference to the canvas's own list, which the next Render clears and refills. A
    // test that renders twice must finish with the first result before it asks for the second.
    const std::vector<std::string>& Render(int width, int height) {
        Canvas.Clear();
        RenderWheel(Canvas, Model, width, height);
        return Canvas.Calls;
    }
};

// 500 x 400: R 180, centre (250,200), font 30, wedge pen 6, pegs 2, pointer tip (378,72) with
// legs 22 and pen 5, hub 5, shadow 1. With the fixed metric a digit is 21 x 45.
TEST_F(WheelRendererTest, DrawsTheWholePictureInOrder) {
    Model.Settings.Sectors = 3;
    const std::string pie = "Pie (70,20)-(430,380) ";
    const std::string font = " font Arial/30/B color ";
    const std::string peg = " pen #FFFFFF/0 brush #000000";
    // Each Pie names the wedge's end point before its start point. The first runs clockwise from
    // (250,20) by 120 degrees: 250 + 180 sin 120 = 406 and 200 - 180 cos 120 = 290. All wedges
    // come before any label or peg, otherwise a later wedge could paint over an earlier label.
    // Label "2" is centred on (250,272), so its 21 x 45 cell starts at 250 - 10 = 240 and 272 - 22
    // = 250.
    EXPECT_THAT(
        Render(500, 400),
        ElementsAre("FillRect (0,0)-(500,400) brush #000000",
                    pie + "(406,290) (250,20) pen #FFFFFF/6 brush #FF0000",
                    pie + "(94,290) (406,290) pen #FFFFFF/6 brush #FF8000",
                    pie + "(250,20) (94,290) pen #FFFFFF/6 brush #FFFF00",
                    "TextOut (303,141) \"1\"" + font + "#000000",
                    "TextOut (301,143) \"1\"" + font + "#000000",
                    "TextOut (302,142) \"1\"" + font + "#FFFFFF", "Ellipse (248,18)-(252,22)" + peg,
                    "TextOut (241,249) \"2\"" + font + "#000000",
                    "TextOut (239,251) \"2\"" + font + "#000000",
                    "TextOut (240,250) \"2\"" + font + "#FFFFFF",
                    "Ellipse (404,288)-(408,292)" + peg,
                    "TextOut (178,141) \"3\"" + font + "#000000",
                    "TextOut (176,143) \"3\"" + font + "#000000",
                    "TextOut (177,142) \"3\"" + font + "#FFFFFF", "Ellipse (92,288)-(96,292)" + peg,
                    "Polygon (378,72) (400,72) (378,50) pen #FF0000/5 brush #000000",
                    "Ellipse (245,195)-(255,205) pen #FF0000/0 brush #000000"));
}

// The kick moves the tip by (5,5) and also turns the legs: they end at (22,-10) and (-10,-22) from
// the tip instead of (22,0) and (0,-22).
TEST_F(WheelRendererTest, KickedPointerIsDeflected) {
    Model.PointerKick = true;
    EXPECT_THAT(CallsStarting(Render(500, 400), "Polygon"),
                ElementsAre("Polygon (383,77) (405,67) (373,55) pen #FF0000/5 brush #000000"));
    // Rendering the same model again shows that the deflection comes from the flag alone and
    // leaves nothing behind.
    Model.PointerKick = false;
    EXPECT_THAT(CallsStarting(Render(500, 400), "Polygon"),
                ElementsAre("Polygon (378,72) (400,72) (378,50) pen #FF0000/5 brush #000000"));
}

TEST_F(WheelRendererTest, BadgeShowsTheRestingWinnerLast) {
    Model.Settings.Alpha = true;
    // Winner counts from 0, so 3 is the fourth sector: "D" with letters, "4" with numbers.
    Model.Winner = 3;
    const std::vector<std::string>& calls = Render(500, 400);
    // " D " is 63 x 45: corners 63 div 6 by 45 div 6, green for sector 3.
    ASSERT_GE(calls.size(), 4u);
    // The badge sits in the top right corner, from 500 - 63 = 437 to 500. It must be the last four
    // calls, so that it lies on top of the rest of the picture. The size check above keeps end() -
    // 4 inside the list.
    EXPECT_THAT(std::vector<std::string>(calls.end() - 4, calls.end()),
                ElementsAre("RoundRect (437,0)-(500,45) 10x7 pen #FFFFFF/0 brush #008000",
                            "TextOut (438,-1) \" D \" font Arial/30/B color #000000",
                            "TextOut (436,1) \" D \" font Arial/30/B color #000000",
                            "TextOut (437,0) \" D \" font Arial/30/B color #FFFFFF"));
}

TEST_F(WheelRendererTest, NoBadgeWhileSpinningOrWithoutWinner) {
    Model.Winner = 3;
    // Winner stays at 3 while the wheel spins, so the badge has to be held back by Spinning alone;
    // it returns once the flag drops, until NewGame takes the winner away.
    Model.Spinning = true;
    EXPECT_THAT(CallsStarting(Render(500, 400), "RoundRect"), ElementsAre());
    Model.Spinning = false;
    EXPECT_THAT(CallsStarting(Render(500, 400), "RoundRect"), testing::SizeIs(1));
    Model.NewGame();
    EXPECT_THAT(CallsStarting(Render(500, 400), "RoundRect"), ElementsAre());
}

TEST_F(WheelRendererTest, TwelveSectorsAtAngleZeroStartAtTwelveOClock) {
    // No count is set here, so the model's default of 12 sectors applies, 30 degrees each. The
    // first boundary is at 250 + 180 sin 30 = 340 and 200 - 180 cos 30 = 44.
    const std::vector<std::string> pies = CallsStarting(Render(500, 400), "Pie");
    ASSERT_EQ(pies.size(), 12u);
    // Sector 0 runs clockwise from the top of the rim to 1 o'clock.
    EXPECT_THAT(pies[0], HasSubstr("(340,44) (250,20) "));
    // The running angle goes a full turn round: the last wedge closes at the top again.
    EXPECT_THAT(pies[11], HasSubstr("(250,20) (160,44) "));
}

TEST_F(WheelRendererTest, SecondPassMatchesFirstAtAnyAngle) {
    // Pegs sit on the wedges' first boundary points, though drawn a full turn further on.
    Model.Settings.Sectors = 26;
    // An angle of more than three turns that falls on no round degree, so that any difference in
    // rounding between the wedge pass and the peg pass would show up as a shifted peg.
    Model.Angle = 1234.5678L;
    const std::vector<std::string>& calls = Render(519, 464);
    const std::vector<std::string> pies = CallsStarting(calls, "Pie");
    const std::vector<std::string> ellipses = CallsStarting(calls, "Ellipse");
    ASSERT_EQ(pies.size(), 26u);
    // One peg for each sector plus the hub.
    ASSERT_EQ(ellipses.size(), 27u);
    for (std::size_t j = 0; j < pies.size(); ++j) {
        // Pie (x1,y1)-(x2,y2) (P2) (P1) ...; peg Ellipse (P1-d)-(P1+d) with d = 208 div 64.
        int p1x = 0;
        int p1y = 0;
        // The fields marked with * are read but not stored or counted, so a full match returns 2.
        // The pair kept is the wedge's second point, its start.
        ASSERT_EQ(
            std::sscanf(pies[j].c_str(), "Pie (%*d,%*d)-(%*d,%*d) (%*d,%*d) (%d,%d)", &p1x, &p1y),
            2);
        EXPECT_THAT(ellipses[j],
                    HasSubstr("(" + std::to_string(p1x - 3) + "," + std::to_string(p1y - 3) +
                              ")-(" + std::to_string(p1x + 3) + "," + std::to_string(p1y + 3) +
                              ")"))
            << "sector " << j;
    }
}

TEST_F(WheelRendererTest, ColoursRepeatEveryEightSectors) {
    // Nine is the smallest count that wraps: sector 8 takes colour 8 mod 8 = 0, red again.
    Model.Settings.Sectors = 9;
    const std::vector<std::string> pies = CallsStarting(Render(500, 400), "Pie");
    std::vector<std::string> brushes;
    for (const std::string& pie : pies)
        brushes.push_back(pie.substr(pie.rfind(' ') + 1));
    EXPECT_THAT(brushes, ElementsAre("#FF0000", "#FF8000", "#FFFF00", "#008000", "#00C0C0",
                                     "#0000FF", "#800080", "#C0C0C0", "#FF0000"));
}

TEST_F(WheelRendererTest, WonSectorsShowLabelsInTheirColourOnlyWhenEliminating) {
    Model.Settings.Sectors = 4;
    Model.Used.fill(false);
    // Used is indexed from 0, so the sectors labelled 2 and 4 are the won ones. The first render
    // has the same entries set but Eliminate off, and must leave every label white.
    Model.Used[1] = true;
    Model.Used[3] = true;
    Model.Settings.Eliminate = false;
    EXPECT_THAT(LabelColours(Render(500, 400)),
                ElementsAre("#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF"));
    Model.Settings.Eliminate = true;
    EXPECT_THAT(LabelColours(Render(500, 400)),
                ElementsAre("#FFFFFF", "#FF8000", "#FFFFFF", "#008000"));
}

TEST_F(WheelRendererTest, TallWindowCentresTheWheelByItsWidth) {
    // R = (300 * 9 div 10) div 2 = 135 around (150,300).
    const std::vector<std::string>& calls = Render(300, 600);
    const std::vector<std::string> pies = CallsStarting(calls, "Pie");
    ASSERT_EQ(pies.size(), 12u);
    EXPECT_THAT(pies[0], HasSubstr("Pie (15,165)-(285,435) "));
    EXPECT_THAT(pies[0], HasSubstr(" (150,165) pen #FFFFFF/4 "));
    // The hub is the last Ellipse, after the pegs, and its box is centred on (150,300).
    EXPECT_THAT(CallsStarting(calls, "Ellipse").back(), HasSubstr("(146,296)-(154,304)"));
}

// A sector count as found in the settings, with the number of wedges expected for it: none for
// zero or less, and no more than MaxDrawnSectors for huge values.
struct DamagedCount {
    std::int32_t sectors;
    std::size_t pies;
};

class WheelRendererDamagedTest : public WheelRendererTest,
                                 public testing::WithParamInterface<DamagedCount> {};

// A count straight from a damaged settings file, before the New Game dialog has run.
TEST_P(WheelRendererDamagedTest, StillDrawsPointerHubAndBadge) {
    Model.Settings.Sectors = GetParam().sectors;
    Model.Settings.Eliminate = true;
    Model.Settings.Alpha = true;
    Model.Used.fill(true);
    // The badge is expected even when there are no sectors at all, so drawing it must not depend
    // on the winner being below the sector count.
    Model.Winner = 0;
    const std::vector<std::string>& calls = Render(500, 400);
    EXPECT_EQ(CallsStarting(calls, "Pie").size(), GetParam().pies);
    EXPECT_EQ(CallsStarting(calls, "Polygon").size(), 1u);
    EXPECT_EQ(CallsStarting(calls, "RoundRect").size(), 1u);
    const std::vector<std::string> colours = LabelColours(calls);
    // Small counts give too few labels to look at. Sector 255 is won and shows its own colour, 255
    // mod 8 = 7, the eighth. Sector 256 would be red if it counted as won, so white proves the
    // difference.
    if (colours.size() > 256) {
        // Past the end of Used nothing has won.
        EXPECT_EQ(colours[255], "#C0C0C0");
        EXPECT_EQ(colours[256], "#FFFFFF");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, WheelRendererDamagedTest,
                         testing::Values(DamagedCount{0, 0}, DamagedCount{-5, 0},
                                         DamagedCount{300, 300},
                                         DamagedCount{100000, MaxDrawnSectors},
                                         DamagedCount{INT32_MIN, 0},
                                         DamagedCount{INT32_MAX, MaxDrawnSectors}));

// The expected offsets fit size div 32 with a minimum of 1: 63 gives 1, 64 gives 2, 100 gives 3,
// and size 0 still gets a shadow of 1. The first shadow goes up and right, the second down and
// left, and the coloured text last, on top of both.
TEST(TextWithShadowTest, ShadowGrowsWithTheFontSize) {
    struct Case {
        int size;
        int offset;
    };
    for (const Case c : {Case{0, 1}, Case{30, 1}, Case{63, 1}, Case{64, 2}, Case{100, 3}}) {
        TRecordingCanvas canvas;
        canvas.Font.Size = c.size;
        TextWithShadow(canvas, 50, 60, "x", clRed);
        const std::string tail = "\"x\" font MS Sans Serif/" + std::to_string(c.size) + " color ";
        EXPECT_THAT(canvas.Calls,
                    ElementsAre("TextOut (" + std::to_string(50 + c.offset) + "," +
                                    std::to_string(60 - c.offset) + ") " + tail + "#000000",
                                "TextOut (" + std::to_string(50 - c.offset) + "," +
                                    std::to_string(60 + c.offset) + ") " + tail + "#000000",
                                "TextOut (50,60) " + tail + "#FF0000"))
            << "size " << c.size;
    }
}

TEST(CentredTextTest, CentresTheCellByItsMeasuredExtent) {
    TRecordingCanvas canvas;
    // Replaces the fixed metric with 11 units per character by 25, giving an odd width and height
    // so that the rounding of the halves is tested too.
    canvas.TextMetric = [](const TFont&, const std::string& text) {
        return TSize{static_cast<int>(text.size()) * 11, 25};
    };
    CentredText(canvas, 100, 100, "ABC", clWhite);
    // 33 x 25: left 100 - 16, top 100 - 12.
    EXPECT_THAT(canvas.Calls.back(), HasSubstr("TextOut (84,88) \"ABC\""));
}

// The real surface, as the main window uses it: the picture's colours where no edge is near.
TEST(WheelRendererPixelsTest, PaintsGroundWedgesPointerAndBadge) {
    TWheelModel model([](std::int32_t) { return 0; });
    model.Winner = 3;
    QImage image(500, 400, QImage::Format_RGB32);
    // Grey is none of the probed colours, so a spot that RenderWheel leaves unpainted fails its
    // probe.
    image.fill(Qt::gray);
    TQtCanvas canvas(image);
    canvas.Antialiased = true;
    RenderWheel(canvas, model, 500, 400);
    // The badge " 4 ": its trailing space is plain badge colour.
    const TSize badge = canvas.TextExtent(" 4 ");
    const int space = canvas.TextWidth(" ");
    // The badge is probed in the middle of its trailing space. A narrower space would bring that
    // point too close to the digit or the badge's edge, where antialiasing blends colours.
    ASSERT_GT(space, 4);

    struct Probe {
        int x;
        int y;
        TColor colour;
        const char* what;
    };
    // The wedge probes lie about 90 from the centre, half the radius, near the middle of their 30
    // degree sectors. The pointer probe is the midpoint of the leg from (378,72) to (400,72).
    for (const Probe& p : {Probe{0, 399, clBlack, "ground"},
                           Probe{273, 113, SectorColours[0], "sector 0 at 15 degrees"},
                           Probe{337, 223, SectorColours[3], "sector 3 at 105 degrees"},
                           Probe{389, 72, clRed, "pointer rim"}, Probe{250, 200, clBlack, "hub"},
                           Probe{500 - 1 - space / 2, badge.cy / 2, SectorColours[3], "badge"}}) {
        EXPECT_EQ(FromQColor(image.pixelColor(p.x, p.y)), p.colour) << p.what;
    }
}

// The main window clears only what the last picture drew, so everything drawn must lie inside
// the part RenderWheel reports: outside it the picture is the black ground.
TEST(WheelRendererPixelsTest, NothingIsDrawnOutsideTheReportedPart) {
    const struct {
        int width;
        int height;
        int ratio;
        int sectors;
        bool alpha;
        int winner; // -1: spinning, no badge
    } cases[] = {
        {519, 464, 1, 26, true, -1}, {519, 464, 1, 12, false, 11}, {200, 600, 1, 3, false, 2},
        {960, 540, 2, 26, true, 22}, {300, 200, 3, 9, false, 8},   {900, 120, 1, 98, false, 97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.ratio << ", "
                                        << c.sectors << " sectors");
        TWheelModel model([](std::int32_t) { return 0; });
        model.Settings.Sectors = c.sectors;
        model.Settings.Alpha = c.alpha;
        model.Spinning = c.winner < 0;
        model.Winner = c.winner;
        // The deflected pointer is used because it reaches to other places than the resting one.
        model.PointerKick = true;
        // The image is sized in device pixels while RenderWheel is given logical units: 960 x 540
        // at ratio 2 makes 1920 x 1080 pixels. Its content is not set beforehand, so black outside
        // the reported part has to come from RenderWheel's own ground.
        QImage image(c.width * c.ratio, c.height * c.ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(c.ratio);
        TRect drawn;
        {
            // The canvas lives only in this block, so it is gone before the pixels are read.
            TQtCanvas canvas(image);
            canvas.Antialiased = true;
            drawn = RenderWheel(canvas, model, c.width, c.height);
        }
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The reported part is scaled from logical units to pixels, and its right and
                // bottom edges are exclusive: at ratio 2, a Right of 100 makes pixel 199 the last
                // one inside.
                const bool inside = x >= drawn.Left * c.ratio && x < drawn.Right * c.ratio &&
                                    y >= drawn.Top * c.ratio && y < drawn.Bottom * c.ratio;
                if (!inside && image.pixel(x, y) != qRgb(0, 0, 0)) ++outside;
            }
        }
        // Stray pixels are counted and checked once, so a bad case gives one failure with its
        // extent, not one for each pixel.
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
} // namespace gyrovant
