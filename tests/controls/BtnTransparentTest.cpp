/*
 * Compares what a TBtnTransparent paints with pictures drawn by hand, and follows its down state,
 * clicks and focus under simulated input. A typical drawing test takes a button without bevel from
 * Button, paints it with Render and matches it against Expected, which uses the same ground, font
 * and image format, so that the two can be equal to the pixel. ButtonGroup extends the same
 * fixture with six buttons in a shown window; their click handlers append to shared lists, and
 * Downs turns their states into a string that is checked after each step.
 */
#include "controls/BtnTransparent.h"

#include "tests/support/PaintCounter.h"

#include "platform/QtCanvas.h"
#include "tests/support/ScopedPalette.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace gyrovant;

namespace {

// All seven differ, so the colour read from a pixel tells which part of the button painted it.
const QColor Ground(0, 128, 0);
const QColor Light(250, 250, 240);
const QColor Dark(70, 60, 50);
const QColor MenuText(0, 0, 160);
const QColor GlyphBlue(0, 0, 255);
const QColor GlyphKey(255, 0, 255);
const QColor GlyphRed(255, 0, 0);

// The button, Extent and Expected all take this one font; a difference in any of them would shift
// or reshape the letters and break the exact comparison.
TFont CaptionFont() {
    TFont font;
    font.Name = "Liberation Sans";
    font.Size = 10;
    font.Color = clBlack;
    return font;
}

// A 16 x 16 blue square keyed by magenta at its bottom-left corner, with a red dot.
QImage SquareGlyph() {
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(GlyphBlue);
    // The bottom-left pixel, (0, 15) here, selects the colour that is left out when the glyph is
    // drawn. The red dot lies off the centre, so a mirrored or shifted glyph would not pass for
    // the right one.
    glyph.setPixelColor(0, 15, GlyphKey);
    glyph.setPixelColor(5, 5, GlyphRed);
    return glyph;
}

class BtnTransparentTest : public ::testing::Test {
protected:
    // Measures only, so one pixel of surface is enough. The tests compute positions from this size
    // instead of fixed numbers, because text metrics depend on the fonts installed.
    static TSize Extent(const std::string& text) {
        QImage scratch(1, 1, QImage::Format_RGB32);
        TQtCanvas canvas(scratch);
        canvas.Font = CaptionFont();
        return canvas.TextExtent(text);
    }

    // The button drawn over a known ground.
    static QImage Render(QWidget& widget) {
        QImage image(widget.size(), QImage::Format_RGB32);
        image.fill(Ground);
        // The window background is not requested, so whatever the button leaves unpainted still
        // shows the ground.
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // What a button of the given size should show: drawn by hand on the same surface.
    static QImage Expected(QSize size, const std::function<void(TCanvas&)>& draw) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Ground);
        TQtCanvas canvas(image);
        // Has to agree with the way the button paints: text smoothed in only one of the two images
        // would make them unequal along the letters' edges.
        canvas.Antialiased = true;
        canvas.Font = CaptionFont();
        draw(canvas);
        return image;
    }

    static std::unique_ptr<TBtnTransparent> Button(int w, int h, const std::string& caption,
                                                   const QImage& glyph, TButtonLayout layout) {
        auto button = std::make_unique<TBtnTransparent>();
        button->resize(w, h);
        button->SetFont(CaptionFont());
        button->SetCaption(caption);
        button->SetGlyph(glyph);
        button->SetLayout(layout);
        // A new button has a bevel of 2, whose rings would be missing from the hand-drawn
        // pictures. Tests about the frame set their own width afterwards.
        button->SetBevel(0);
        return button;
    }

    TScopedPalette Palette{
        {QPalette::Light, Light}, {QPalette::Dark, Dark}, {QPalette::WindowText, MenuText}};
};

TEST_F(BtnTransparentTest, StartsAsTheDefaultButton) {
    TBtnTransparent button;
    EXPECT_EQ(button.Caption(), "");
    EXPECT_TRUE(button.Glyph().isNull());
    EXPECT_FALSE(button.Down());
    EXPECT_EQ(button.Layout(), blGlyphLeft);
    EXPECT_EQ(button.GroupIndex(), 0);
    EXPECT_EQ(button.Bevel(), 2);
    EXPECT_EQ(button.Tag, 0);
}

TEST_F(BtnTransparentTest, CaptionWithoutGlyphIsCentredFromTheFarSide) {
    const TSize ext = Extent("OK");
    // Measuring from the right gives an odd spare pixel to the left side. With a caption 21 wide,
    // 45 pixels are spare: 66 - 22 - 21 = 23 on the left and 22 on the right.
    const int left = 66 - (66 - ext.cx) / 2 - ext.cx;
    EXPECT_EQ(left, (66 - ext.cx) / 2 + (66 - ext.cx) % 2);
    auto button = Button(66, 25, "OK", QImage(), blGlyphLeft);
    const QImage expected =
        Expected({66, 25}, [&](TCanvas& c) { c.TextOut(left, (25 - ext.cy) / 2, "OK"); });
    EXPECT_EQ(Render(*button), expected);
    // The caption really is there.
    EXPECT_NE(expected, Expected({66, 25}, [](TCanvas&) {}));
}

TEST_F(BtnTransparentTest, GlyphAndCaptionGapFollowsTheParityOfTheSpareWidth) {
    const TSize ext = Extent("Retry");
    struct Case {
        int spare; // W - (20 + cx)
        int gap;
    };
    // The glyph starts at spare / 2 and the caption ends spare / 2 before the right side, so the
    // gap is 4 plus the remainder. Spare 11 puts the glyph at 5 and the caption at 26, and 26 - 5
    // - 16 = 5. Division truncates towards zero, so -3 puts the glyph at -1 and the caption at 18,
    // a gap of 3.
    const Case cases[] = {{10, 4}, {11, 5}, {0, 4}, {1, 5}, {-3, 3}};
    for (const Case& c : cases) {
        const int w = 20 + ext.cx + c.spare;
        const int h = 26;
        auto button = Button(w, h, "Retry", SquareGlyph(), blGlyphLeft);
        const int glyphLeft = c.spare / 2;
        const QImage expected = Expected({w, h}, [&](TCanvas& canvas) {
            canvas.Draw(glyphLeft, (h - 16) / 2, SquareGlyph(), true);
            canvas.TextOut(glyphLeft + 16 + c.gap, (h - ext.cy) / 2, "Retry");
        });
        EXPECT_EQ(Render(*button), expected) << "spare " << c.spare;
    }
}

TEST_F(BtnTransparentTest, FourLayoutsPlaceGlyphAndCaption) {
    const TSize ext = Extent("Go");
    const int w = 101;
    const int h = 71;
    const int across = 4 + ext.cx + 16; // side by side
    const int down = 4 + ext.cy + 16;   // stacked
    // Margins along the axis on which glyph and caption follow each other; both divisions round
    // down.
    const int ox = (w - across) / 2;
    const int oy = (h - down) / 2;
    struct Case {
        TButtonLayout layout;
        TPoint glyph;
        TPoint caption;
    };
    // The first item starts at the margin and the second is measured back from the far side, so an
    // odd spare pixel falls between them. On the other axis each is centred by itself: the glyph's
    // top is (71 - 16) / 2 = 27 when side by side, with 28 pixels below it.
    const Case cases[] = {
        {blGlyphLeft, {ox, (h - 16) / 2}, {w - ox - ext.cx, (h - ext.cy) / 2}},
        {blGlyphRight, {w - ox - 16, (h - 16) / 2}, {ox, (h - ext.cy) / 2}},
        {blGlyphTop, {(w - 16) / 2, oy}, {(w - ext.cx) / 2, h - oy - ext.cy}},
        {blGlyphBottom, {(w - 16) / 2, h - oy - 16}, {(w - ext.cx) / 2, oy}},
    };
    for (const Case& c : cases) {
        auto button = Button(w, h, "Go", SquareGlyph(), c.layout);
        const QImage expected = Expected({w, h}, [&](TCanvas& canvas) {
            canvas.Draw(c.glyph.x, c.glyph.y, SquareGlyph(), true);
            canvas.TextOut(c.caption.x, c.caption.y, "Go");
        });
        const QImage actual = Render(*button);
        EXPECT_EQ(actual, expected) << "layout " << int(c.layout);
        // The glyph's top-left pixel, read directly.
        EXPECT_EQ(actual.pixelColor(c.glyph.x, c.glyph.y), GlyphBlue) << int(c.layout);
    }
}

TEST_F(BtnTransparentTest, GlyphIsKeyedByItsBottomLeftColour) {
    QImage glyph(6, 5, QImage::Format_ARGB32);
    glyph.fill(GlyphBlue);
    glyph.setPixelColor(0, 4, GlyphKey);
    // The same colour inside the glyph must become transparent too, not just the corner that
    // defines it.
    glyph.setPixelColor(2, 2, GlyphKey);
    glyph.setPixelColor(3, 1, GlyphRed);
    auto button = Button(40, 31, "", glyph, blGlyphLeft);
    const QImage image = Render(*button);
    // An empty caption takes no gap with it: the glyph starts at (40 - 6) / 2 = 17, where a kept
    // gap of 4 would put it at 15.
    const int gx = (40 - 6) / 2;
    const int gy = (31 - 5) / 2;
    EXPECT_EQ(image.pixelColor(gx, gy + 4), Ground);
    EXPECT_EQ(image.pixelColor(gx + 2, gy + 2), Ground);
    EXPECT_EQ(image.pixelColor(gx + 3, gy + 1), GlyphRed);
    EXPECT_EQ(image.pixelColor(gx, gy), GlyphBlue);
    // The opposite bottom corner stays blue, so it is the left one that sets the key. The next two
    // checks look just outside the glyph.
    EXPECT_EQ(image.pixelColor(gx + 5, gy + 4), GlyphBlue);
    EXPECT_EQ(image.pixelColor(gx - 1, gy), Ground);
    EXPECT_EQ(image.pixelColor(gx + 6, gy + 4), Ground);
}

TEST_F(BtnTransparentTest, BevelRingsRaisedWhenUpAndSunkenWhenDown) {
    const int w = 30;
    const int h = 20;
    for (int bevel : {-1, 0, 1, 2, 3}) {
        for (bool down : {false, true}) {
            auto button = Button(w, h, "", QImage(), blGlyphLeft);
            button->SetBevel(bevel);
            button->SetDown(down);
            const QImage image = Render(*button);
            const std::string where =
                "bevel " + std::to_string(bevel) + (down ? " down" : " up") + " ring ";
            // Ring i lies i pixels inside the edge. The outermost pairs Light with MenuText, the
            // inner ones Light with Dark; being down swaps the two sides. A bevel of -1 or 0 runs
            // no round at all.
            for (int i = 0; i < bevel; ++i) {
                const QColor a = i == 0 ? (down ? MenuText : Light) : (down ? Dark : Light);
                const QColor b = i == 0 ? (down ? Light : MenuText) : (down ? Light : Dark);
                const int r = w - 1 - i;
                const int bottom = h - 1 - i;
                // These points settle who owns the corners: the bottom-left one belongs to the top
                // and left colour, the top-right one to the other. In ring 1 of this 30 by 20
                // button, (1, 18) has the first colour and (2, 18) already the second.
                for (TPoint p : {TPoint{i, i}, TPoint{i, h / 2}, TPoint{w / 2, i},
                                 TPoint{i, bottom}, TPoint{r - 1, i}}) {
                    EXPECT_EQ(image.pixelColor(p.x, p.y), a)
                        << where << i << " " << p.x << "," << p.y;
                }
                for (TPoint p : {TPoint{r, i}, TPoint{r, h / 2}, TPoint{w / 2, bottom},
                                 TPoint{r, bottom}, TPoint{i + 1, bottom}}) {
                    EXPECT_EQ(image.pixelColor(p.x, p.y), b)
                        << where << i << " " << p.x << "," << p.y;
                }
            }
            // Inside the last ring nothing is drawn.
            const int inner = std::max(bevel, 0);
            const QImage ground = Expected({w, h}, [](TCanvas&) {});
            EXPECT_EQ(image.copy(inner, inner, w - 2 * inner, h - 2 * inner),
                      ground.copy(inner, inner, w - 2 * inner, h - 2 * inner))
                << where;
        }
    }
}

TEST_F(BtnTransparentTest, FrameIsDrawnOverTheCaption) {
    // A caption wider than the button reaches the edges; the rings still show.
    auto button = Button(20, 25, "Wide caption", QImage(), blGlyphLeft);
    button->SetBevel(1);
    const QImage image = Render(*button);
    // Rows 0 and 24 are left out because the horizontal edges run there; the rows between show the
    // left and right lines alone.
    for (int y = 1; y < 24; ++y) {
        EXPECT_EQ(image.pixelColor(0, y), Light) << y;
        EXPECT_EQ(image.pixelColor(19, y), MenuText) << y;
    }
}

TEST_F(BtnTransparentTest, DisabledButtonGreysItsCaptionAndIgnoresTheMouse) {
    QWidget window;
    window.resize(120, 60);
    auto* button = new TBtnTransparent(&window);
    button->setGeometry(10, 10, 80, 26);
    button->SetFont(CaptionFont());
    button->SetCaption("Stop");
    button->SetGlyph(SquareGlyph());
    button->SetBevel(0);
    // In a positive group a press would latch the button, so a press that got through would still
    // show in Down() after the release.
    button->SetGroupIndex(1);
    int clicks = 0;
    button->OnClick = [&](TBtnTransparent*) { ++clicks; };
    button->setEnabled(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const TSize ext = Extent("Stop");
    const int ox = (80 - (20 + ext.cx)) / 2;
    QImage expected = Expected({80, 26}, [&](TCanvas& canvas) {
        canvas.Draw(ox, 5, SquareGlyph(), true);
        // The glyph above is drawn as for an enabled button; grey applies to the caption alone.
        canvas.Font.Color = clGray;
        canvas.TextOut(80 - ox - ext.cx, (26 - ext.cy) / 2, "Stop");
    });
    EXPECT_EQ(Render(*button), expected);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 13));
    // Press and release are also sent apart, since a down state that lasts only while held would
    // be over before a check made after a whole click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 13));
    EXPECT_FALSE(button->Down());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 13));
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(clicks, 0);

    // Enabled again, the caption takes its font colour.
    button->setEnabled(true);
    expected = Expected({80, 26}, [&](TCanvas& canvas) {
        canvas.Draw(ox, 5, SquareGlyph(), true);
        canvas.TextOut(80 - ox - ext.cx, (26 - ext.cy) / 2, "Stop");
    });
    EXPECT_EQ(Render(*button), expected);
}

// Six buttons on one window, pressed with the real mouse.
class ButtonGroup : public BtnTransparentTest {
protected:
    void SetUp() override {
        BtnTransparentTest::SetUp();
        Window.resize(500, 80);
        // The index is also the button's Tag and its place in Downs: 0 and 1 share a positive
        // group, 2 is alone in another, 3 has no group, 4 and 5 share a negative one.
        const int groups[] = {1, 1, 2, 0, -1, -1};
        for (int i = 0; i < 6; ++i) {
            auto* button = new TBtnTransparent(&Window);
            button->setGeometry(10 + 80 * i, 10, 66, 25);
            button->SetGroupIndex(groups[i]);
            button->Tag = i;
            button->OnClick = [this](TBtnTransparent* sender) {
                Clicks.push_back(sender->Tag);
                // Taken inside the handler, because the state may change as soon as it returns.
                DownInClick.push_back(sender->Down());
            };
            Buttons.push_back(button);
        }
        Window.show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test presses buttons
        // in a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }

    std::string Downs() const {
        std::string downs;
        for (TBtnTransparent* b : Buttons)
            downs += b->Down() ? '1' : '0';
        return downs;
    }

    QWidget Window;
    // Plain pointers: the window is their parent and deletes them.
    std::vector<TBtnTransparent*> Buttons;
    std::vector<int> Clicks;
    std::vector<bool> DownInClick;
};

TEST_F(ButtonGroup, PressAndReleaseFollowTheGroupRules) {
    enum Action { Press, Release, RightPress, RightRelease };
    struct Step {
        int button;
        Action action;
        const char* downs;
    };
    Buttons[2]->SetDown(true);
    // Set from code, a button of a negative group stays down. It does so through the first ten
    // steps, until the press on button 4 releases it.
    Buttons[5]->SetDown(true);
    const Step steps[] = {
        // A positive group latches like radio buttons; the other group keeps its state.
        {0, Press, "101001"},
        {0, Release, "101001"},
        {1, Press, "011001"},
        {1, Release, "011001"},
        // Pressing the one that is down lets it come up on release: a group may have none.
        {1, Press, "011001"},
        {1, Release, "001001"},
        {2, Press, "001001"},
        {2, Release, "000001"},
        // No group: down only while held.
        {3, Press, "000101"},
        {3, Release, "000001"},
        // A negative group releases the others at the press, but never latches.
        {4, Press, "000010"},
        {4, Release, "000000"},
        {5, Press, "000001"},
        {5, Release, "000000"},
        // Only the left button presses.
        {0, RightPress, "000000"},
        {0, RightRelease, "000000"},
    };
    int step = 0;
    for (const Step& s : steps) {
        TBtnTransparent* b = Buttons[s.button];
        const QPoint centre(33, 12);
        switch (s.action) {
        case Press:
            QTest::mousePress(b, Qt::LeftButton, {}, centre);
            break;
        case Release:
            QTest::mouseRelease(b, Qt::LeftButton, {}, centre);
            break;
        case RightPress:
            QTest::mousePress(b, Qt::RightButton, {}, centre);
            break;
        case RightRelease:
            QTest::mouseRelease(b, Qt::RightButton, {}, centre);
            break;
        }
        EXPECT_EQ(Downs(), s.downs) << "step " << step;
        ++step;
    }
    // One click for each left release, none for the right button. Button 1 is there twice: once
    // for the press that latched it and once for the release that let it come up.
    EXPECT_EQ(Clicks, (std::vector<int>{0, 1, 1, 2, 3, 4, 5}));
    // The click comes before the release is handled: each button was still down.
    EXPECT_EQ(DownInClick, std::vector<bool>(7, true));
}

TEST_F(ButtonGroup, ReleaseOutsideRaisesNoClick) {
    struct Case {
        int button;
        QPoint release;
        const char* downs;
    };
    // Button 3 starts at x 250, so -20 is x 230 in the window, inside button 2, which spans 170 to
    // 235 and must neither click nor go down. Height 25 puts y 40 below the button, and width 66
    // puts x 70 in the space between buttons 0 and 1. The latching case comes last because it
    // leaves button 0 down for whatever follows.
    const Case cases[] = {
        {3, QPoint(-20, 12), "000000"}, // comes up, as the press did not latch
        {3, QPoint(33, 40), "000000"},
        {0, QPoint(70, 12), "100000"}, // a latching press stays down
    };
    for (const Case& c : cases) {
        QTest::mousePress(Buttons[c.button], Qt::LeftButton, {}, QPoint(33, 12));
        QTest::mouseRelease(Buttons[c.button], Qt::LeftButton, {}, c.release);
        EXPECT_EQ(Downs(), c.downs) << c.release.x() << "," << c.release.y();
    }
    EXPECT_TRUE(Clicks.empty());
    // The next press and release over it clicks as usual.
    QTest::mouseClick(Buttons[3], Qt::LeftButton, {}, QPoint(33, 12));
    EXPECT_EQ(Clicks, std::vector<int>{3});
}

TEST_F(ButtonGroup, ClickHandlerMayDeleteTheButton) {
    // The button still has its release to handle after the handler returns, so the deletion is
    // posted rather than done on the spot.
    Buttons[3]->OnClick = [](TBtnTransparent* sender) { sender->deleteLater(); };
    QTest::mouseClick(Buttons[3], Qt::LeftButton, {}, QPoint(33, 12));
    QPointer<TBtnTransparent> gone = Buttons[3];
    // No event loop runs here to carry out the posted deletion, so it is delivered by hand. After
    // this, Buttons[3] points to a deleted object and must not be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

// Tab reaches the buttons and a mark shows the focus; Space or Enter presses the focused one,
// as the press action of assistive technology does. A mouse click leaves the focus alone.
TEST_F(BtnTransparentTest, KeyboardAndAssistiveTechnologyPressTheButton) {
    QWidget host;
    host.resize(200, 40);
    std::vector<std::string> pressed;
    auto make = [&](const std::string& caption, int left) {
        auto* button = new TBtnTransparent(&host);
        button->setGeometry(left, 4, 80, 26);
        button->SetFont(CaptionFont());
        button->SetCaption(caption);
        button->OnClick = [&](TBtnTransparent* sender) { pressed.push_back(sender->Caption()); };
        return button;
    };
    // Qt's tab order follows the order of creation, so OK has to be made before Donate.
    TBtnTransparent* ok = make("OK", 4);
    TBtnTransparent* donate = make("Donate", 100);
    host.show();
    host.activateWindow();
    // A widget has the keyboard focus only while its window is active; without the wait the
    // hasFocus checks could fail at random.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    host.setFocus();

    const QImage unfocused = Render(*ok);
    QTest::keyClick(&host, Qt::Key_Tab);
    ASSERT_TRUE(ok->hasFocus());
    EXPECT_NE(Render(*ok), unfocused) << "no focus mark";
    QTest::keyClick(ok, Qt::Key_Tab);
    ASSERT_TRUE(donate->hasFocus());
    // Equal to the first picture again: the mark leaves nothing behind when the focus moves on.
    EXPECT_EQ(Render(*ok), unfocused);

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A})
        QTest::keyClick(donate, key);
    // Three presses from four keys: Space, Return and Enter count once each, and A does nothing.
    EXPECT_EQ(pressed, (std::vector<std::string>{"Donate", "Donate", "Donate"}));
    EXPECT_FALSE(donate->Down());

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(donate->hasFocus());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(ok);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), "OK");
    EXPECT_TRUE(face->state().focusable);
    // Adds the second "OK"; the first came from the mouse click above.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, (std::vector<std::string>{"Donate", "Donate", "Donate", "OK", "OK"}));
}

TEST_F(BtnTransparentTest, GlyphIsTheButtonsOwnCopy) {
    auto button = Button(40, 30, "", QImage(), blGlyphLeft);
    {
        QImage glyph(4, 4, QImage::Format_RGB32);
        glyph.fill(GlyphRed);
        // Without its own colour in this corner, the all-red glyph would be keyed away completely
        // and the pixel check below would find ground.
        glyph.setPixelColor(0, 3, GlyphKey);
        button->SetGlyph(glyph);
        // Both writes change the caller's image after it was handed over, by fill and through the
        // raw bytes; then the image itself goes out of scope. None of this may reach the button.
        glyph.fill(GlyphBlue);
        uchar* bits = glyph.bits();
        bits[0] = 0x12;
    }
    EXPECT_EQ(button->Glyph().pixelColor(1, 1), GlyphRed);
    // Glyph pixel (1, 0), at (19, 13) in the button: the painted picture has to agree with what
    // Glyph() returns.
    EXPECT_EQ(Render(*button).pixelColor((40 - 4) / 2 + 1, (30 - 4) / 2), GlyphRed);
}

TEST_F(BtnTransparentTest, EveryPropertyWriteRepaintsEvenWhenUnchanged) {
    TShownWidget<TBtnTransparent> shown({120, 60}, {10, 10, 80, 26});
    ASSERT_TRUE(shown.WaitExposed());
    TBtnTransparent* button = shown.Widget;
    // Each entry writes back the value just read, so the repaint counted cannot be due to a
    // difference.
    const std::vector<std::function<void()>> writes = {
        [&] { button->SetCaption(button->Caption()); },
        [&] { button->SetGlyph(button->Glyph()); },
        [&] { button->SetDown(button->Down()); },
        [&] { button->SetLayout(button->Layout()); },
        [&] { button->SetGroupIndex(button->GroupIndex()); },
        [&] { button->SetBevel(button->Bevel()); },
        [&] { button->SetFont(button->Font()); },
    };
    int i = 0;
    for (const auto& write : writes) {
        EXPECT_GE(shown.PaintsDuring(write), 1) << "write " << i++;
    }
}

} // namespace
