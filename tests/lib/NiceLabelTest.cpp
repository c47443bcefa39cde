/*
 * Checks the drawing of marked-up text, its plain-text form and the drawing of frames. Most tests
 * draw on a recording canvas with a fixed text metric, then compare the log of calls, the width
 * and height handed back, and what is left in font, brush and pen. A markup sequence is a
 * backslash and one more character, and sizes derive from the font as it is on entry. Other tests
 * draw on a real image and look at its pixels.
 */
#include "lib/NiceLabel.h"

#include "game/HelpText.h"

#include "platform/QtCanvas.h"
#include "platform/RecordingCanvas.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gyrovant {
namespace {

// The fixed metric at 8 points: characters 5 wide (6 bold), cells 12 high, so the base line
// height is 13 and a tab step 40. At 12 points: 8 x 18; at 16: 10 x 24; at 5: 3 x 7.
class NiceLabelTest : public ::testing::Test {
protected:
    TRecordingCanvas canvas;
    // No expected extent is 0xFFFF, so a first draw that leaves width or height unset fails.
    std::uint16_t width = 0xFFFF;
    std::uint16_t height = 0xFFFF;

    NiceLabelTest() { canvas.Font.Name = "Sans"; }

    void Draw(const std::string& text, std::uint16_t x = 0, std::uint16_t y = 0,
              std::uint16_t border = 0) {
        canvas.Clear();
        DrawMarkupText(canvas, x, y, border, text, width, height);
    }

    // The log without cursor moves, which are bookkeeping rather than output.
    std::vector<std::string> Output() const {
        std::vector<std::string> out;
        for (const std::string& call : canvas.Calls) {
            // With start position 0, rfind can match only at the front, so this is a prefix test.
            // LineTo calls stay in. The triangle test reads Calls directly, because there the
            // moves matter.
            if (call.rfind("MoveTo", 0) != 0) out.push_back(call);
        }
        return out;
    }
};

// Builds a log line letter for letter as the recorder writes it. The font argument is the size,
// with style letters after a slash as in "8/B"; the face is the one the fixture sets.
std::string Text(int x, int y, const std::string& text, const std::string& font = "8",
                 const std::string& color = "clWindowText") {
    return "TextOut (" + std::to_string(x) + "," + std::to_string(y) + ") \"" + text +
           "\" font Sans/" + font + " color " + color;
}

struct MarkupCase {
    const char* name;
    std::string text;
    std::uint16_t x, y, border;
    std::vector<std::string> output;
    std::uint16_t width, height;
};

TEST_F(NiceLabelTest, DrawsAndMeasuresMarkup) {
    // Extents are coordinates from the canvas origin: "abc" at x 10 with border 4 ends at 10 + 8 +
    // 15 = 33. Tab stops go by the number of tabs, not by the text before them: from the left edge
    // 12 they are 52 and 92, though ten W's already reach 102. A line advances by its tallest text
    // but at least by 13: "big" is 18 high, so x starts at 18; the line with only a size change
    // adds 13, which puts y at 18 + 13 + 13 = 44.
    const MarkupCase cases[] = {
        {"empty text measures no width", "", 10, 20, 4, {}, 0, 20 + 8 + 13},
        {"plain text", "abc", 10, 20, 4, {Text(14, 24, "abc")}, 10 + 8 + 15, 20 + 8 + 13},
        {"control characters are plain text", "a\r\nb", 0, 0, 0, {Text(0, 0, "a\r\nb")}, 20, 13},
        {"bold toggles in either case",
         R"(a\Bb\bc)",
         0,
         0,
         0,
         {Text(0, 0, "a"), Text(5, 0, "b", "8/B"), Text(11, 0, "c")},
         16,
         13},
        {"italic and underline toggle in either case",
         R"(\ia\Ub\Ic\ud)",
         0,
         0,
         0,
         {Text(0, 0, "a", "8/I"), Text(5, 0, "b", "8/IU"), Text(10, 0, "c", "8/U"),
          Text(15, 0, "d")},
         20,
         13},
        {"unknown and doubled escapes are dropped whole",
         R"(a\xb\\c\ d\@e\/f)",
         0,
         0,
         0,
         {Text(0, 0, "a"), Text(5, 0, "b"), Text(10, 0, "c"), Text(15, 0, "d"), Text(20, 0, "e"),
          Text(25, 0, "f")},
         30,
         13},
        {"trailing escape is dropped", R"(ab\)", 0, 0, 0, {Text(0, 0, "ab")}, 10, 13},
        {"colour 0 returns to the entry colour",
         R"(\1a\0b)",
         0,
         0,
         0,
         {Text(0, 0, "a", "8", "#800000"), Text(5, 0, "b")},
         10,
         13},
        {"sizes derive from the entry size",
         R"(\|a\^b\]c\[d)",
         0,
         0,
         0,
         {Text(0, 0, "a", "12"), Text(8, 0, "b", "5"), Text(11, 0, "c", "16"), Text(21, 0, "d")},
         26,
         24},
        {"repeated sizes do not compound",
         R"(\|\|a\^\]b)",
         0,
         0,
         0,
         {Text(0, 0, "a", "12"), Text(8, 0, "b", "16")},
         18,
         24},
        {"tab stops by count, reset on a new line",
         R"(\tWWWWWWWWWW\tb\n\tc)",
         10,
         0,
         2,
         {Text(52, 2, "WWWWWWWWWW"), Text(92, 2, "b"), Text(52, 15, "c")},
         104,
         2 + 13 + 13 + 2},
        {"new line and tab in capitals",
         R"(a\Nb\Tc)",
         0,
         0,
         0,
         {Text(0, 0, "a"), Text(0, 13, "b"), Text(40, 13, "c")},
         45,
         26},
        {"lines advance by their tallest segment, empty lines by the base height",
         R"(\|big\[small\nx\n\|\n\[y)",
         0,
         0,
         0,
         {Text(0, 0, "big", "12"), Text(24, 0, "small"), Text(0, 18, "x"), Text(0, 44, "y")},
         49,
         57},
        {"trailing new line adds a line", R"(ab\n)", 0, 0, 0, {Text(0, 0, "ab")}, 10, 26},
        {"trailing tab does not widen", R"(ab\t)", 0, 0, 0, {Text(0, 0, "ab")}, 10, 13},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one canvas. The row on repeated sizes ends at size 16 and the next one
        // still expects 8, so a draw has to put the entry size back.
        Draw(c.text, c.x, c.y, c.border);
        EXPECT_EQ(Output(), c.output);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(NiceLabelTest, ColourSequencesPickTheFixedColours) {
    // The codes run on through ASCII from '1' to '?', which is why ':' follows '9'. Code '0' is
    // missing because it means the entry colour, not a fixed one.
    struct {
        char code;
        int r, g, b;
    } const colours[] = {
        {'1', 128, 0, 0},   {'2', 0, 128, 0},   {'3', 128, 128, 0},   {'4', 0, 0, 128},
        {'5', 128, 0, 128}, {'6', 0, 128, 128}, {'7', 128, 128, 128}, {'8', 192, 192, 192},
        {'9', 255, 0, 0},   {':', 0, 255, 0},   {';', 255, 255, 0},   {'<', 0, 0, 255},
        {'=', 255, 0, 255}, {'>', 0, 255, 255}, {'?', 255, 255, 255},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.code);
        Draw(std::string("\\") + c.code + "x");
        const TColor expected = RGBColor(c.r, c.g, c.b);
        EXPECT_EQ(Output(),
                  (std::vector{Text(0, 0, "x", "8", TRecordingCanvas::ColorText(expected))}));
        EXPECT_EQ(canvas.Font.Color, clWindowText);
    }
}

// While highlighting is on, the font colour fills the background and the brush colour is used for
// the text. A filled box is as high as its own text, not as the line: 12 for "b" and 18 for "cd",
// whose two letters of 8 take it from 10 to 26.
TEST_F(NiceLabelTest, HighlightDrawsInverseVideoAndRestoresColours) {
    canvas.Font.Color = clNavy;
    canvas.Brush.Color = clBtnFace;
    Draw(R"(a\hb\|cd\h\[e)");
    EXPECT_EQ(Output(), (std::vector<std::string>{
                            Text(0, 0, "a", "8", "#000080"),
                            "FillRect (5,0)-(10,12) brush #000080",
                            Text(5, 0, "b", "8", "clBtnFace"),
                            "FillRect (10,0)-(26,18) brush #000080",
                            Text(10, 0, "cd", "12", "clBtnFace"),
                            Text(26, 0, "e", "8", "#000080"),
                        }));
    EXPECT_EQ(width, 31);
    EXPECT_EQ(height, 18);
    EXPECT_EQ(canvas.Brush.Color, clBtnFace);
    EXPECT_EQ(canvas.Font.Color, clNavy);

    // Still highlighted when the text ends.
    Draw(R"(\hx)");
    EXPECT_EQ(canvas.Brush.Color, clBtnFace);
    EXPECT_EQ(canvas.Font.Color, clNavy);
}

TEST_F(NiceLabelTest, StyleResetsOnEntryAndIsLeftAsTheMarkupLeavesIt) {
    canvas.Font.Bold = canvas.Font.Italic = canvas.Font.Underline = true;
    canvas.Brush.Color = clBtnFace;
    // The tab step is measured after the reset: 8 plain widths, not bold ones.
    Draw(R"(\ta\b\i\u\]\9b)", 10, 20, 4);
    // The text starts at 10 + 4 = 14, so the tab leads to 14 + 40 = 54; eight bold widths of 6
    // would have given 62.
    EXPECT_EQ(Output(), (std::vector{Text(54, 24, "a"), Text(59, 24, "b", "16/BIU", "#FF0000")}));
    EXPECT_TRUE(canvas.Font.Bold);
    EXPECT_TRUE(canvas.Font.Italic);
    EXPECT_TRUE(canvas.Font.Underline);
    // Size and colour go back to their entry values, while bold, italic and underline stay as the
    // markup left them.
    EXPECT_EQ(canvas.Font.Size, 8);
    EXPECT_EQ(canvas.Font.Color, clWindowText);
    EXPECT_EQ(canvas.Brush.Color, clBtnFace);
    EXPECT_EQ(canvas.PenPos, (TPoint{59 + 11, 24})); // bold 16-point: 10 + 1 wide

    // All three styles are still on from the last draw. Clearing them on entry makes the first \b
    // switch bold on and the second switch it off; without that, all three would end up on.
    Draw(R"(\bx\b)");
    EXPECT_FALSE(canvas.Font.Bold);
    EXPECT_FALSE(canvas.Font.Italic);
    EXPECT_FALSE(canvas.Font.Underline);
}

TEST_F(NiceLabelTest, LineHeightAndTabStepComeFromTheEntryFont) {
    // "A" is wider than other letters and a descender makes the cell taller, so the steps
    // show which text was measured.
    canvas.TextMetric = [](const TFont& font, const std::string& text) {
        int cx = 0;
        for (char c : text)
            cx += c == 'A' ? 7 : 5;
        return TSize{cx, font.Size + (text.find('g') != std::string::npos ? 4 : 0)};
    };
    Draw(R"(x\ty\nz)");
    // The tab step of 56 is eight widths of 'A' at 7. The line height of 13 is 8, plus 4 for a
    // 'g', plus 1, so the measured text holds a 'g' although the markup has none.
    EXPECT_EQ(Output(), (std::vector{Text(0, 0, "x"), Text(56, 0, "y"), Text(0, 13, "z")}));
    EXPECT_EQ(height, 26);
}

TEST_F(NiceLabelTest, TriangleIsDrawnWithThePenAndStepsTheCursor) {
    canvas.Pen.Color = clRed;
    canvas.Font.Color = clNavy;
    Draw(R"(\dx\]\d)", 10, 20, 2);
    const std::string pen = " pen #FF0000/1";
    // The first triangle starts at 12 with half base 4: the apex is at 16, the right corner at 20,
    // and the cursor goes on to 21, one past it. The apex stands twice the half base above the
    // base, 32 - 8 = 24. The strokes use the pen's red while the text keeps the font's navy.
    EXPECT_EQ(canvas.Calls, (std::vector<std::string>{
                                "MoveTo (12,22)",
                                // line height 13: half base 4, base at 22 + 10
                                "MoveTo (12,32)",
                                "LineTo (16,24)" + pen,
                                "LineTo (20,32)" + pen,
                                "LineTo (12,32)" + pen,
                                "MoveTo (21,22)",
                                Text(21, 22, "x", "8", "#000080"),
                                "MoveTo (26,22)",
                                // line height 24: half base 9, base at 22 + 19
                                "MoveTo (26,41)",
                                "LineTo (35,23)" + pen,
                                "LineTo (44,41)" + pen,
                                "LineTo (26,41)" + pen,
                                "MoveTo (45,22)",
                            }));
    EXPECT_EQ(width, 26 + 2); // the closing triangle does not count
    // Still one line of 13: the larger triangle reaches down to 41 without adding to the height.
    EXPECT_EQ(height, 22 + 13 + 2);
    EXPECT_EQ(canvas.PenPos, (TPoint{45, 22}));
}

// Style 1 puts the shadow colour on the left and top edges, and 2 and 255 swap the two colours.
// The strokes run clockwise from the lower left corner, and the pen keeps the second colour
// afterwards. Style 0 draws nothing and leaves the pen alone.
TEST_F(NiceLabelTest, FrameDrawsTwoColoursByStyle) {
    struct {
        std::uint8_t style;
        const char* first;
        const char* second;
    } const styles[] = {{1, "clBtnShadow", "clWindow"},
                        {2, "clWindow", "clBtnShadow"},
                        {255, "clWindow", "clBtnShadow"}};
    for (const auto& s : styles) {
        SCOPED_TRACE(static_cast<int>(s.style));
        canvas.Clear();
        DrawFrame(canvas, 60, 8, 117, 56, s.style);
        const std::string first = std::string(" pen ") + s.first + "/1";
        const std::string second = std::string(" pen ") + s.second + "/1";
        EXPECT_EQ(canvas.Calls, (std::vector<std::string>{
                                    "MoveTo (60,56)",
                                    "LineTo (60,8)" + first,
                                    "LineTo (117,8)" + first,
                                    "LineTo (117,56)" + second,
                                    "LineTo (60,56)" + second,
                                }));
        EXPECT_EQ(TRecordingCanvas::ColorText(canvas.Pen.Color), s.second);
    }

    canvas.Clear();
    canvas.Pen.Color = clRed;
    DrawFrame(canvas, 60, 8, 117, 56, 0);
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_EQ(canvas.Pen.Color, clRed);
}

TEST(NiceLabelQtTest, FrameCoversItsEdgesExactly) {
    // The ground must differ from both frame colours, or the count of touched pixels comes out
    // short.
    const QColor ground(10, 200, 30);
    QImage image(130, 70, QImage::Format_RGB32);
    image.fill(ground);
    {
        TQtCanvas canvas(image);
        DrawFrame(canvas, 60, 8, 117, 56, 1);
    }
    const QRgb shadow = ToQColor(clBtnShadow).rgb();
    const QRgb window = ToQColor(clWindow).rgb();
    // With equal colours the corner checks could not tell which stroke owns a corner.
    ASSERT_NE(shadow, window);
    for (int y = 8; y <= 56; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(image.pixel(60, y), shadow);
        EXPECT_EQ(image.pixel(117, y), window);
    }
    for (int x = 60; x <= 117; ++x) {
        SCOPED_TRACE(x);
        // The upper right corner has the second colour because the stroke down the right side
        // begins there. The lower left keeps the first colour, as the closing stroke stops one
        // pixel short of its end point.
        EXPECT_EQ(image.pixel(x, 8), x < 117 ? shadow : window);
        EXPECT_EQ(image.pixel(x, 56), x > 60 ? window : shadow);
    }
    // Nothing beyond the edges, nothing inside.
    int touched = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground.rgb()) ++touched;
        }
    }
    // Edges of 57, 57, 48 and 48 pixels make 210, with the corners counted once.
    EXPECT_EQ(touched, 2 * (117 - 60) + 2 * (56 - 8));
}

TEST(NiceLabelQtTest, HelpTextMeasuresWhatItDraws) {
    // The bounds further down are worked out for this very text, so a change in its length stops
    // the test here.
    ASSERT_EQ(HelpText.size(), 360u);
    const QColor face = ToQColor(clBtnFace);
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(face);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    int lineHeight = 0;
    {
        TQtCanvas canvas(image);
        canvas.Brush.Color = clBtnFace;
        canvas.Font.Name = "MS Sans Serif";
        canvas.Font.Size = 8;
        lineHeight = canvas.TextHeight("Ag") + 1;
        DrawMarkupText(canvas, 60, 8, 4, std::string(HelpText), width, height);
        EXPECT_FALSE(canvas.Font.Bold);
        EXPECT_FALSE(canvas.Font.Underline);
        EXPECT_EQ(canvas.Font.Size, 8);
        EXPECT_EQ(canvas.Font.Color, clWindowText);
    }

    // Twelve lines, the title one and a half times the size; the longest line has 63
    // characters of an 11-pixel font.
    EXPECT_GT(lineHeight, 10);
    // The font found on the machine decides the exact numbers, hence the ranges. Drawing starts at
    // 8 + 4 = 12, and the taller title takes the total above twelve base lines but not to
    // fourteen. Sideways it starts at 64, and the 63 characters may average between 3 and 9
    // pixels.
    EXPECT_GT(height, 12 + 12 * lineHeight + 4);
    EXPECT_LT(height, 12 + 14 * lineHeight + 4);
    EXPECT_GT(width, 64 + 63 * 3 + 4);
    EXPECT_LT(width, 64 + 63 * 9 + 4);

    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A null rectangle adds nothing to a union, so ink grows from the first coloured pixel
            // to the box around all of them. Its right() and bottom() name the last pixel inside,
            // not the one after.
            if (image.pixel(x, y) != face.rgb()) ink |= QRect(x, y, 1, 1);
        }
    }
    // All ink inside the reported extent, and reaching close to its right and bottom.
    EXPECT_GE(ink.left(), 64);
    EXPECT_GE(ink.top(), 12);
    EXPECT_LT(ink.right(), width - 4);
    EXPECT_LT(ink.bottom(), height - 4);
    EXPECT_GT(ink.right(), width - 4 - 12);
    EXPECT_GT(ink.bottom(), height - 4 - lineHeight);
}

} // namespace
TEST(NiceLabelPlainTextTest, KeepsTheTextLineBreaksAndTabsAndDropsEverySequence) {
    // A sequence vanishes with both its characters, except that new line and tab, in either case,
    // become the control characters. A doubled backslash is one such sequence and gives nothing,
    // not a single backslash.
    const struct {
        std::string markup, plain;
    } cases[] = {
        {"plain", "plain"},
        {"\\b\\u\\|Title\\[\\u\\b", "Title"},
        {"a\\nb\\Nc", "a\nb\nc"},
        {"a\\tb", "a\tb"},
        {"\\1red\\0 \\?x\\H\\D\\^", "red x"},
        {"\\\\", ""},     // an escape is not a character of the text
        {"end\\", "end"}, // a lone escape at the end is dropped
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkupPlainText(c.markup), c.plain) << c.markup;
    EXPECT_EQ(MarkupPlainText(std::string(HelpText)).substr(0, 18), "Gyrovant\n\nNew Game");
}

} // namespace gyrovant
