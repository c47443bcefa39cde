/*
 * Checks the text log that a recording canvas keeps of drawing calls, the way it spells colours
 * and the sizes it gives for text. Pen, brush and font are plain fields that a drawing call reads
 * when it runs, so the tests set them first and then compare the logged line. Measuring text adds
 * nothing to the log, and a replaceable function can supply the sizes instead.
 */
#include "platform/RecordingCanvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gyrovant {
namespace {

using testing::ElementsAre;

TEST(RecordingCanvasTest, LogsEachCallWithTheStateItUsed) {
    TRecordingCanvas canvas;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 500, 400});
    canvas.Pen = {clWhite, 6};
    canvas.Brush.Color = clRed;
    canvas.Pie(70, 20, 430, 380, 340, 64, 250, 20);
    canvas.Pen = {clRed, 5};
    canvas.Brush.Color = clBlack;
    canvas.Polygon({{378, 72}, {400, 72}, {378, 50}});
    canvas.Font = {"Arial", 30, true, false, false, clWhite};
    canvas.TextOut(240, 30, "A");
    canvas.Font.Bold = false;
    // The style suffix in the log follows these flags: /B before, /IU from here on.
    canvas.Font.Italic = canvas.Font.Underline = true;
    canvas.TextOut(1, 2, "");
    canvas.Pen = {clBtnShadow, 0};
    canvas.Brush.Color = SystemColor(3);
    canvas.MoveTo(1, 2);
    canvas.LineTo(5, 2);
    canvas.Rectangle(1, 2, 3, 4);
    canvas.Ellipse(-2, -2, 2, 2);
    canvas.RoundRect(440, 0, 500, 45, 10, 7);
    canvas.Draw(4, 5, QImage(16, 8, QImage::Format_RGB32), true);
    // A null image is still logged, as 0x0, and the false flag drops the word "transparent".
    canvas.Draw(4, 5, QImage(), false);
    EXPECT_THAT(canvas.Calls,
                ElementsAre("FillRect (0,0)-(500,400) brush #000000",
                            "Pie (70,20)-(430,380) (340,64) (250,20) pen #FFFFFF/6 brush #FF0000",
                            "Polygon (378,72) (400,72) (378,50) pen #FF0000/5 brush #000000",
                            "TextOut (240,30) \"A\" font Arial/30/B color #FFFFFF",
                            "TextOut (1,2) \"\" font Arial/30/IU color #FFFFFF", "MoveTo (1,2)",
                            "LineTo (5,2) pen clBtnShadow/0",
                            "Rectangle (1,2)-(3,4) pen clBtnShadow/0 brush sys:3",
                            "Ellipse (-2,-2)-(2,2) pen clBtnShadow/0 brush sys:3",
                            "RoundRect (440,0)-(500,45) 10x7 pen clBtnShadow/0 brush sys:3",
                            "Draw (4,5) 16x8 transparent", "Draw (4,5) 0x0"));
    // LineTo left the pen at its end point; the shapes and images drawn after it did not move it.
    EXPECT_EQ(canvas.PenPos, (TPoint{5, 2}));
    canvas.Clear();
    EXPECT_TRUE(canvas.Calls.empty());
}

TEST(RecordingCanvasTest, ColoursShowAsHexOrSystemName) {
    EXPECT_EQ(TRecordingCanvas::ColorText(RGBColor(0x12, 0xAB, 0xF0)), "#12ABF0");
    EXPECT_EQ(TRecordingCanvas::ColorText(clNavy), "#000080");
    EXPECT_EQ(TRecordingCanvas::ColorText(clScrollBar), "clScrollBar");
    EXPECT_EQ(TRecordingCanvas::ColorText(clBtnFace), "clBtnFace");
    // A system colour without a name here falls back to its index.
    EXPECT_EQ(TRecordingCanvas::ColorText(SystemColor(30)), "sys:30");
}

TEST(RecordingCanvasTest, TextExtentUsesTheFixedMetricUnlessReplaced) {
    TRecordingCanvas canvas;
    canvas.Font.Size = 30;
    canvas.Font.Bold = true;
    // At size 30 the height is 45, one and a half times the size, and bold makes these two
    // characters two pixels wider, 42 against 40.
    EXPECT_EQ(canvas.TextExtent("AB"), (TSize{42, 45}));
    canvas.Font.Bold = false;
    EXPECT_EQ(canvas.TextExtent("AB"), (TSize{40, 45}));
    EXPECT_EQ(canvas.TextWidth(""), 0);
    EXPECT_EQ(canvas.TextHeight(""), 45);
    // A negative size measures as zero, not as a negative extent.
    canvas.Font.Size = -4;
    EXPECT_EQ(canvas.TextExtent("AB"), (TSize{0, 0}));

    canvas.TextMetric = [](const TFont& font, const std::string& text) {
        return TSize{static_cast<int>(text.size()) * 7, font.Size};
    };
    canvas.Font.Size = 9;
    // Three characters at 7 each give 21, and the height is the font size itself.
    EXPECT_EQ(canvas.TextExtent("abc"), (TSize{21, 9}));
    EXPECT_TRUE(canvas.Calls.empty());
}

} // namespace
} // namespace gyrovant
