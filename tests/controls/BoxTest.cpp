/*
 * Renders a TBox into an image, turns each pixel into a letter and compares the rows with pictures
 * kept as text, so that a failure shows the shape that came out. Picture does the rendering and
 * the translation, and its letters D and L rely on the fixture's palette member being in force
 * before a box is drawn. The last test needs paint events rather than pixels and therefore works
 * on a widget that is really shown.
 */
#include "controls/Box.h"

#include "tests/support/PaintCounter.h"
#include "tests/support/ScopedPalette.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gyrovant;

namespace {

// The three must differ from each other: Picture names the first colour that matches, so two equal
// ones would hide a wrong line.
const QColor Ground(0, 128, 0);
const QColor Light(250, 250, 240);
const QColor Dark(70, 60, 50);

// A palette whose highlight and shadow colours stand apart from the ground.
class BoxTest : public ::testing::Test {
protected:
    // The box drawn over a known ground: 'D' dark, 'L' light, '.' ground, '?' anything else.
    static std::vector<std::string> Picture(TBox& box) {
        QImage image(box.size(), QImage::Format_RGB32);
        image.fill(Ground);
        // DrawChildren alone leaves out the window background, so a pixel the box does not paint
        // keeps the ground colour and reads as '.'.
        box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        std::vector<std::string> rows;
        for (int y = 0; y < image.height(); ++y) {
            std::string row;
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                row += c == Dark ? 'D' : c == Light ? 'L' : c == Ground ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Writes all four, because a new box has them all on and an edge left out here would still be
    // drawn.
    static void SetLines(TBox& box, bool top, bool bottom, bool left, bool right) {
        box.SetLineTop(top);
        box.SetLineBottom(bottom);
        box.SetLineLeft(left);
        box.SetLineRight(right);
    }

    TScopedPalette Palette{{QPalette::Light, Light}, {QPalette::Dark, Dark}};
};

TEST_F(BoxTest, EtchesTheChosenEdgesOnly) {
    struct Case {
        bool top, bottom, left, right;
        std::vector<std::string> picture;
    };
    // The top edge alone is dark over columns 0 to 3 and light one pixel down and to the right,
    // over 1 to 4. With all four on, the right edge turns column 4 of row 1 dark although the
    // top's light line also passes there.
    const Case cases[] = {
        {true, true, true, true, {"DDDDD.", "DLLLDL", "DL..DL", "DDDDDL", ".LLLLL"}},
        {true, false, false, false, {"DDDD..", ".LLLL.", "......", "......", "......"}},
        {false, true, false, false, {"......", "......", "......", ".DDDD.", "..LLLL"}},
        {false, false, true, false, {"......", "D.....", "DL....", "DL....", ".L...."}},
        {false, false, false, true, {"....D.", "....DL", "....DL", ".....L", "......"}},
        {false, false, false, false, {"......", "......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        TBox box;
        box.resize(6, 5);
        SetLines(box, c.top, c.bottom, c.left, c.right);
        EXPECT_EQ(Picture(box), c.picture) << c.top << c.bottom << c.left << c.right;
    }
}

TEST_F(BoxTest, StartsWithAllFourEdges) {
    TBox box;
    EXPECT_TRUE(box.LineTop() && box.LineBottom() && box.LineLeft() && box.LineRight());
    EXPECT_FALSE(box.autoFillBackground());
}

TEST_F(BoxTest, SeparatorOfWidth177) {
    TBox box;
    box.resize(177, 4);
    SetLines(box, true, false, false, false);
    const std::vector<std::string> picture = Picture(box);
    // The dark line stops two pixels short, 177 - 2 = 175, leaving room for the light one of equal
    // length shifted by one.
    EXPECT_EQ(picture[0], std::string(175, 'D') + "..");
    EXPECT_EQ(picture[1], "." + std::string(175, 'L') + ".");
    EXPECT_EQ(picture[2], std::string(177, '.'));
    EXPECT_EQ(picture[3], std::string(177, '.'));
}

TEST_F(BoxTest, ClosedFrameCornersOfALargerBox) {
    TBox box;
    box.resize(40, 30);
    const std::vector<std::string> picture = Picture(box);
    EXPECT_EQ(picture[1][38], 'D'); // the shadow covers the highlight where they meet
    EXPECT_EQ(picture[0][39], '.');
    EXPECT_EQ(picture[29][0], '.');
    EXPECT_EQ(picture[29][39], 'L');
    // Row 15 is far from the corners and shows the plain side lines: columns 0 and 1, then 38 and
    // 39.
    EXPECT_EQ(picture[15].substr(0, 3), "DL.");
    EXPECT_EQ(picture[15].substr(37), ".DL");
}

TEST_F(BoxTest, WritingAnEdgeRepaintsEvenWithTheSameValue) {
    TShownWidget<TBox> shown({100, 60}, {10, 10, 50, 20});
    ASSERT_TRUE(shown.WaitExposed());
    TBox* box = shown.Widget;
    const std::vector<void (TBox::*)(bool)> setters = {&TBox::SetLineTop, &TBox::SetLineBottom,
                                                       &TBox::SetLineLeft, &TBox::SetLineRight};
    // All four edges are already on, so a repaint cannot come from a changed value.
    for (auto setter : setters) {
        EXPECT_GE(shown.PaintsDuring([&] { (box->*setter)(true); }), 1);
    }
}

} // namespace
