/*
 * Opens real message boxes and checks their layout, drawing, keyboard and mouse handling, results
 * and release. The call that shows a box blocks until the box is closed, so a test passes a
 * callback through Show() to Run(), which queues it before making the call; the callback then runs
 * inside the box's own event loop. There it reads geometry and pixels or sends input, and the
 * number the call returns is compared afterwards. The fixture puts known values behind the
 * platform hooks and known colours into the palette, so that exact positions and colours can be
 * expected.
 */
#include "dialogs/MessageBox.h"

#include "game/HelpText.h"

#include "controls/Box.h"
#include "controls/BtnTransparent.h"
#include "platform/Services.h"
#include "tests/support/ScopedPalette.h"
#include "tests/support/TestServices.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace gyrovant;

namespace {

// Four greys that differ from each other, so a pixel's colour tells which palette role painted it.
// The fixture's Palette member assigns them to Button, Midlight, Dark and Base.
const QColor Face(240, 240, 240);
const QColor ScrollBar(190, 190, 190);
const QColor Shadow(160, 160, 160);
const QColor Window(255, 255, 255);

// Looks the box up among the application's windows, because the blocking call hands out no
// pointer. A closed box can exist until its deferred deletion, hence the test for visibility. Null
// when no box is showing.
TMessageBoxForm* OpenBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<TMessageBoxForm*>(widget);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

// The buttons from left to right.
std::vector<TBtnTransparent*> Buttons(TMessageBoxForm& box) {
    const QList<TBtnTransparent*> found = box.findChildren<TBtnTransparent*>();
    std::vector<TBtnTransparent*> buttons(found.begin(), found.end());
    // Child order need not be screen order. Sorting by x makes index i the button i places from
    // the left, which the callers rely on.
    std::sort(buttons.begin(), buttons.end(),
              [](TBtnTransparent* a, TBtnTransparent* b) { return a->x() < b->x(); });
    return buttons;
}

// The box must have a TBox child named "Box": the pointer found is dereferenced directly.
TBox& FooterOf(TMessageBoxForm& box) {
    return *box.findChild<TBox*>("Box");
}

// The client area as drawn, without the window's frame.
QImage ClientImage(TMessageBoxForm& box) {
    // grab() includes the frame, so the client part is cut out and client (0,0) becomes image
    // (0,0). A 120 x 99 window with its origin at (1,1) gives a 118 x 97 image.
    return box.grab().toImage().copy(
        QRect(box.ClientOrigin(), QSize(box.ClientWidth(), box.ClientHeight())));
}

// In the window's coordinates.
QPoint Centre(QWidget& child) {
    // Mapped to the top-level widget because the clicks are sent to its QWindow, not to the child.
    return child.mapTo(child.window(), child.rect().center());
}

class MessageBoxTest : public ::testing::Test {
protected:
    // Fixes the surroundings a box can ask about: one 1920 x 1080 monitor and the cursor at
    // (100,100). The Beep hook counts calls instead of making a sound.
    void SetUp() override {
        SetScreens(1, {1920, 1080}, {1920, 1080});
        Hooks().CursorPos = [] { return TPoint{100, 100}; };
        Hooks().Beep = [this] { ++Beeps; };
    }

    // The lambdas capture by value, so they stay valid after this returns. A test that needs other
    // screens calls it again before it opens its box.
    static void SetScreens(int monitors, TSize primary, TSize desktop) {
        Hooks().MonitorCount = [monitors] { return monitors; };
        Hooks().PrimaryScreenSize = [primary] { return primary; };
        Hooks().DesktopSize = [desktop] { return desktop; };
    }

    // Runs the call; once its box is open, drive() acts on it. A box that drive() leaves
    // open is closed afterwards. Checks that the box is released after the call.
    static std::int32_t Run(const std::function<std::int32_t()>& call,
                            const std::function<void(TMessageBoxForm&)>& drive) {
        // Becomes null by itself when the box is deleted, which tells a released box from one that
        // is merely closed.
        QPointer<TMessageBoxForm> seen;
        // Must be queued before call(), which does not return while the box is open. The timer
        // fires once the box's event loop runs; capturing by reference works because this frame is
        // still alive then.
        QTimer::singleShot(0, [&] {
            TMessageBoxForm* box = OpenBox();
            if (box == nullptr) {
                ADD_FAILURE() << "no message box open";
                // Some other modal window may be holding up call(); closing it lets the test fail
                // instead of hang.
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                return;
            }
            seen = box;
            drive(*box);
            // Without this, a callback that only inspects the box, or that stops early at a failed
            // ASSERT, would leave call() blocked.
            if (seen != nullptr && seen->isVisible()) seen->close();
        });
        const std::int32_t result = call();
        EXPECT_FALSE(seen.isNull()) << "released before control is back in the event loop";
        // The box is deleted through a posted event, so it still exists when call() returns.
        // Delivering the pending DeferredDelete events here completes the deletion before the next
        // check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isNull()) << "the box was not released";
        return result;
    }

    static std::int32_t Show(const std::string& buttons,
                             const std::function<void(TMessageBoxForm&)>& drive,
                             std::uint8_t kind = mkInformation, const std::string& text = "Hello") {
        return Run([&] { return ShowMarkupMessage(kind, text, buttons); }, drive);
    }

    // A member, so the colours are in place before a test body builds its first box.
    TScopedPalette Palette{{QPalette::Button, Face},     {QPalette::Midlight, ScrollBar},
                           {QPalette::Dark, Shadow},     {QPalette::Base, Window},
                           {QPalette::Light, Qt::white}, {QPalette::WindowText, Qt::black}};
    int Beeps = 0;
    // Declared last and so destroyed first, while Beeps, which the Beep hook reaches through this,
    // still exists.
    TScopedHooks ResetHooks;
};

TEST_F(MessageBoxTest, OneLineWithOkHasTheSmallestLayout) {
    Show("OK", [](TMessageBoxForm& box) {
        EXPECT_EQ(box.ClientWidth(), 118);
        EXPECT_EQ(box.ClientHeight(), 97);
        TBox& footer = FooterOf(box);
        EXPECT_EQ(footer.geometry(), QRect(0, 65, 118, 32));
        EXPECT_TRUE(footer.LineTop());
        EXPECT_FALSE(footer.LineBottom() || footer.LineLeft() || footer.LineRight());
        EXPECT_EQ(box.findChild<QWidget*>("pbImage")->geometry(), QRect(4, 4, 53, 53));
        const auto buttons = Buttons(box);
        // ASSERT leaves only this callback, not the test. Run() then closes the box and carries
        // on.
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->geometry(), QRect(4, 69, 80, 26));
        EXPECT_EQ(buttons[0]->Caption(), "OK");
        EXPECT_EQ(buttons[0]->Glyph(), TMessageBoxForm::ImageList()[0]);

        const QImage image = ClientImage(box);
        // The sunken frame: shadow on the left at x 60, window colour on the right at
        // client width - 7, and face beyond it.
        EXPECT_EQ(image.pixelColor(60, 30), Shadow);
        // With a client width of 118 the frame's last column is 118 - 7 = 111, and 112 is already
        // face. In the same way its last row is 65 - 9 = 56, with the footer starting at 65.
        EXPECT_EQ(image.pixelColor(111, 30), Window);
        EXPECT_EQ(image.pixelColor(112, 30), Face);
        EXPECT_EQ(image.pixelColor(80, 56), Window);
        // The footer runs from the face colour down towards the scroll-bar colour, to its
        // last row and across its whole width.
        EXPECT_GT(image.pixelColor(100, 67).red(), image.pixelColor(100, 96).red());
        // The gradient falls from 240 to 190 over 32 rows, about 1.6 a row, so a tolerance of 6
        // allows the last row to stop a few steps short of the end colour.
        EXPECT_NEAR(image.pixelColor(100, 96).red(), ScrollBar.red(), 6);
        EXPECT_EQ(image.pixelColor(0, 96), image.pixelColor(100, 96));
        EXPECT_EQ(image.pixelColor(117, 96), image.pixelColor(100, 96));
        EXPECT_EQ(image.pixelColor(0, 30), Face);
        EXPECT_EQ(image.pixelColor(117, 30), Face);

        // The thin window frame lies outside the client area: the window grows by it.
        EXPECT_EQ(box.size(), QSize(120, 99));
        // One pixel of frame on each side: 118 + 2 = 120 and 97 + 2 = 99.
        EXPECT_EQ(box.ClientOrigin(), QPoint(1, 1));
        const QImage window = box.grab().toImage();
        // One point on each edge: left, right, top and bottom.
        for (const QPoint& frame : {QPoint(0, 30), QPoint(119, 30), QPoint(50, 0), QPoint(50, 98)})
            EXPECT_EQ(window.pixelColor(frame), Shadow) << frame.x() << "," << frame.y();
    });
}

TEST_F(MessageBoxTest, ButtonsComeFromTheCommaListWithKeywordGlyphs) {
    struct Case {
        std::string list;
        std::vector<std::string> captions;
        std::vector<int> glyphs; // -1: none
    };
    // An empty entry between commas still gets a button, but a trailing comma adds none: "OK,"
    // gives one button and "," one without a caption. Spaces are kept, as in " No". "Save" alone
    // gets glyph 2, yet "Save now" gets 1, because the "no" in "now" comes earlier in the table.
    // Case does not matter.
    const Case cases[] = {
        {"OK,,Cancel", {"OK", "", "Cancel"}, {0, -1, 1}},
        {"OK,", {"OK"}, {0}},
        {",", {""}, {-1}},
        {"", {}, {}},
        {"Yes, No", {"Yes", " No"}, {0, 1}},
        // Keywords are found inside words, in their table order.
        {"Save now,Book,Move,Copy", {"Save now", "Book", "Move", "Copy"}, {1, 0, 5, 4}},
        {"abort,DISCARD,Delete,Continue", {"abort", "DISCARD", "Delete", "Continue"}, {1, 1, 1, 0}},
        {"Save,Help?", {"Save", "Help?"}, {2, -1}},
    };
    for (const Case& c : cases) {
        Show(c.list, [&](TMessageBoxForm& box) {
            const auto buttons = Buttons(box);
            ASSERT_EQ(buttons.size(), c.captions.size()) << c.list;
            const int n = static_cast<int>(buttons.size());
            for (int i = 0; i < n; ++i) {
                const TBtnTransparent& button = *buttons[static_cast<size_t>(i)];
                EXPECT_EQ(button.Caption(), c.captions[static_cast<size_t>(i)]) << c.list;
                EXPECT_EQ(button.Tag, i) << c.list;
                // Buttons are 80 wide with gaps of 4, so each starts 84 after the last: 4, 88,
                // 172.
                EXPECT_EQ(button.geometry(), QRect(4 + 84 * i, 69, 80, 26)) << c.list;
                const int glyph = c.glyphs[static_cast<size_t>(i)];
                if (glyph < 0) {
                    EXPECT_TRUE(button.Glyph().isNull()) << c.list << " button " << i;
                } else {
                    EXPECT_EQ(button.Glyph(), TMessageBoxForm::ImageList()[glyph])
                        << c.list << " button " << i;
                }
            }
            // The row of buttons widens the box only once it passes the minimum: one button needs
            // 88 and leaves 118, two need 172, three 256.
            EXPECT_EQ(box.ClientWidth(), std::max(118, 4 + 84 * n)) << c.list;
            EXPECT_EQ(FooterOf(box).width(), box.ClientWidth()) << c.list;
        });
    }
}

TEST_F(MessageBoxTest, GlyphsAreDistinctKeyedPictures) {
    const auto& list = TMessageBoxForm::ImageList();
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].size(), QSize(16, 16));
        // The bottom-left pixel stands for the background colour; pixels that differ from it count
        // as drawn.
        const QColor key = list[i].pixelColor(0, 15);
        int drawn = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                drawn += list[i].pixelColor(x, y) != key;
            }
        }
        EXPECT_GT(drawn, 20) << "glyph " << i;
        // Comparing with earlier glyphs only covers each pair once.
        for (size_t j = 0; j < i; ++j) {
            EXPECT_NE(list[i], list[j]) << i << " " << j;
        }
    }
}

TEST_F(MessageBoxTest, KeysCloseWithTheirResult) {
    struct Case {
        std::string buttons;
        Qt::Key key;
        std::int32_t result;
    };
    // A digit d returns d - 1 even when there is no such button: 5 gives 4 with only OK present.
    // Enter and Space give 0 whatever the first caption is, and Return does so even with no
    // buttons.
    const Case cases[] = {
        {"OK", Qt::Key_5, 4},
        {"OK", Qt::Key_1, 0},
        {"OK", Qt::Key_9, 8},
        {"OK", Qt::Key_Escape, -1},
        {"", Qt::Key_Return, 0},
        {"Cancel,OK", Qt::Key_Enter, 0},
        {"Cancel,OK", Qt::Key_Space, 0},
    };
    for (const Case& c : cases) {
        const std::int32_t result = Show(c.buttons, [&](TMessageBoxForm& box) {
            // Sent to the window rather than to a widget, so that Qt passes the key to whatever
            // holds the focus.
            QTest::keyClick(box.windowHandle(), c.key);
            EXPECT_FALSE(box.isVisible()) << c.buttons << " key " << c.key;
        });
        EXPECT_EQ(result, c.result) << c.buttons << " key " << c.key;
    }
    EXPECT_EQ(Beeps, 0);
}

// The box holds the focus when it opens, so the keys above keep their meaning. Tab reaches
// the buttons in turn, Space or Enter presses the focused one, and the box's other keys
// still work from there.
TEST_F(MessageBoxTest, TabReachesTheButtonsAndSpaceOrEnterPressesTheFocusedOne) {
    // The first Tab goes from the box to button 0, so two Tabs and Space give 1. A fourth Tab has
    // passed all three buttons, and Enter gives 0 again. The digit 3 gives 2 although No has the
    // focus.
    const struct {
        std::vector<Qt::Key> keys;
        std::int32_t result;
    } cases[] = {
        {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, 1},
        {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, 2},
        {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Enter}, 0},
        {{Qt::Key_Tab, Qt::Key_Escape}, -1},
        {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_3}, 2},
    };
    for (const auto& c : cases) {
        const std::int32_t result = Show("Yes,No,Cancel", [&](TMessageBoxForm& box) {
            for (Qt::Key key : c.keys)
                QTest::keyClick(box.windowHandle(), key);
        });
        EXPECT_EQ(result, c.result) << c.keys.size() << " keys";
    }
    EXPECT_EQ(Beeps, 0);
}

TEST_F(MessageBoxTest, OtherCharactersBeepAndKeepTheBoxOpen) {
    const std::int32_t result = Show("OK", [&](TMessageBoxForm& box) {
        // Digits count from 1, so 0 is refused like a letter.
        for (Qt::Key key : {Qt::Key_0, Qt::Key_A, Qt::Key_Minus}) {
            QTest::keyClick(box.windowHandle(), key);
            EXPECT_TRUE(box.isVisible()) << key;
        }
        EXPECT_EQ(Beeps, 3);
        // The result is -1 until something is chosen, and a refused key leaves it so.
        EXPECT_EQ(box.Result(), -1);
        QTest::keyClick(box.windowHandle(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, -1);
}

TEST_F(MessageBoxTest, ClickingAButtonReturnsItsNumber) {
    for (int chosen : {0, 1, 2}) {
        const std::int32_t result = Show("Yes,No,Cancel", [&](TMessageBoxForm& box) {
            QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {},
                              Centre(*Buttons(box)[static_cast<size_t>(chosen)]));
        });
        EXPECT_EQ(result, chosen);
    }
}

TEST_F(MessageBoxTest, BoxClosedOtherwiseReturnsMinusOne) {
    EXPECT_EQ(Show("OK", [](TMessageBoxForm& box) { box.close(); }), -1);
}

TEST_F(MessageBoxTest, IconIsDrawnForTheThreeKindsOnly) {
    struct Case {
        std::uint8_t kind;
        QPoint inside; // in the paint box
        QColor fill;
    };
    // Points are relative to the paint box, which sits at client (4,4): (5,30) is read at client
    // (9,34).
    const Case cases[] = {
        {mkInformation, {5, 30}, QColor(0, 0, 255)},
        {mkExclamation, {8, 38}, QColor(255, 0, 0)},
        {mkQuestion, {8, 25}, QColor(255, 255, 0)},
    };
    for (const Case& c : cases) {
        Show(
            "OK",
            [&](TMessageBoxForm& box) {
                const QImage image = ClientImage(box);
                EXPECT_EQ(image.pixelColor(QPoint(4, 4) + c.inside), c.fill) << int(c.kind);
            },
            c.kind);
    }
    Show(
        "OK",
        [&](TMessageBoxForm& box) {
            const QImage icon = ClientImage(box).copy(4, 4, 53, 53);
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    // ASSERT stops at the first wrong pixel; the area has 53 x 53 of them, and
                    // EXPECT could report each one.
                    ASSERT_EQ(icon.pixelColor(x, y), Face) << x << "," << y;
                }
            }
        },
        3);
}

TEST_F(MessageBoxTest, PaintOnOneMonitorMovesTheBoxInsideTheScreen) {
    struct Case {
        int monitors;
        QPoint placed; // where the box is before it is painted
        QPoint expected;
    };
    // The primary screen is 800 x 600; the box is 120 x 99 with its frame.
    const Case cases[] = {
        {1, {100, 100}, {100, 100}},          {1, {700, 100}, {800 - 120 - 1, 100}},
        {1, {100, 550}, {100, 600 - 99 - 1}}, {1, {700, 550}, {800 - 120 - 1, 600 - 99 - 1}},
        {1, {680, 501}, {680, 501}}, // ends exactly at the edges
        {2, {700, 550}, {700, 550}},
    };
    // A box that sticks out is moved until one pixel stays free beyond it: x becomes 679, y 500.
    // One at (680,501) ends at 800 and 600, still fits and is left alone. With two monitors
    // nothing is moved.
    for (const Case& c : cases) {
        SetScreens(c.monitors, {800, 600}, {1600, 600});
        Show("OK", [&](TMessageBoxForm& box) {
            box.move(c.placed);
            // The position is corrected during painting, and grab() forces a paint at once.
            box.grab();
            EXPECT_EQ(box.pos(), c.expected)
                << c.monitors << " " << c.placed.x() << "," << c.placed.y();
        });
    }
}

// A press at from, a move to to and a release where the mouse then is, in the window's
// coordinates as they stand at each step: the window may follow the mouse.
void Drag(TMessageBoxForm& box, QPoint from, QPoint to) {
    QWindow* window = box.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // Taken before the move, as the window may shift under the mouse. Dragging from (80,20) to
    // (110,45) moves the window by (30,25), so the release, mapped back, is at (80,20) again.
    const QPoint mouse = box.mapToGlobal(to);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, box.mapFromGlobal(mouse));
}

TEST_F(MessageBoxTest, DragAboveTheFooterMovesTheWindowAndButtonsStillClick) {
    const std::int32_t result = Show("OK", [](TMessageBoxForm& box) {
        const QPoint start = box.pos();
        Drag(box, {80, 20}, {110, 45}); // on the text
        EXPECT_EQ(box.pos(), start + QPoint(30, 25));
        // This drag is (-10,-5), which added to the earlier (30,25) leaves (20,20) from the start.
        Drag(box, {20, 20}, {10, 15}); // on the icon
        EXPECT_EQ(box.pos(), start + QPoint(20, 20));
        // The footer beside the button does not drag; a press on the button clicks it.
        const QPoint before = box.pos();
        // x 100 lies to the right of the button, which is 80 wide and starts near the left edge.
        Drag(box, {100, 80}, {110, 90});
        EXPECT_EQ(box.pos(), before);
        EXPECT_TRUE(box.isVisible());
        // Press and release both fall on the button, so this is a click despite the movement, and
        // it closes the box with result 0.
        Drag(box, {20, 80}, {25, 85});
        EXPECT_EQ(box.pos(), before);
        EXPECT_FALSE(box.isVisible());
    });
    EXPECT_EQ(result, 0);
}

TEST_F(MessageBoxTest, HelpTextFitsInsideItsFrame) {
    ASSERT_EQ(HelpText.size(), 360u);
    // ShowInfoMessage() is called for its box alone; the 0 only satisfies the signature Run()
    // expects.
    Run(
        [] {
            ShowInfoMessage(std::string(HelpText));
            return 0;
        },
        [](TMessageBoxForm& box) {
            // Saves a picture only when the variable is set; the checks do not depend on it.
            if (const char* dir = std::getenv("GYROVANT_SCREENSHOT_DIR")) {
                box.grab().save(QDir(dir).filePath("messagebox-help.png"));
            }
            const QImage image = ClientImage(box);
            // The frame's right edge is at client width - 7, its bottom 9 above the footer.
            const int right = box.ClientWidth() - 7;
            const int bottom = FooterOf(box).y() - 9;
            // Confirms that the computed edges really lie on the frame before they are used as
            // limits below.
            EXPECT_EQ(image.pixelColor(right, 40), Window);
            EXPECT_EQ(image.pixelColor(100, bottom), Window);
            // Ink inside the frame, and a clear margin inside its right and bottom edges.
            int ink = 0;
            // Starts just inside the frame's left line at x 60. Whatever is not face colour counts
            // as ink, so the loops must stay clear of the frame's own lines.
            for (int y = 9; y < bottom; ++y) {
                for (int x = 61; x < right; ++x) {
                    if (image.pixelColor(x, y) == Face) continue;
                    ++ink;
                    // Ink in either of the last two columns before the edge fails, and the same
                    // holds for the last two rows.
                    EXPECT_LT(x, right - 2) << x << "," << y;
                    EXPECT_LT(y, bottom - 2) << x << "," << y;
                }
            }
            // An empty frame would pass the margin checks, so a fair amount of ink is required
            // too.
            EXPECT_GT(ink, 1000);
            EXPECT_EQ(Buttons(box).size(), 1u);
            QTest::keyClick(box.windowHandle(), Qt::Key_Return);
        });
}

TEST_F(MessageBoxTest, ScreenReadersGetTheTextAndTheButtonCaptions) {
    Show(
        "OK,Cancel",
        [](TMessageBoxForm& box) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&box);
            ASSERT_NE(face, nullptr);
            // The description is the text without its markup: the \b, \1 and \0 codes are gone and
            // \n has become a real line break. The doubled backslashes in the source reach the box
            // as single ones.
            EXPECT_EQ(face->text(QAccessible::Description), "Save the game?\nIt is not saved.");
            std::vector<QString> names;
            for (TBtnTransparent* button : Buttons(box))
                names.push_back(
                    QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name));
            EXPECT_EQ(names, (std::vector<QString>{"OK", "Cancel"}));
        },
        mkQuestion, "\\bSave\\b the game?\\nIt is \\1not\\0 saved.");
}

} // namespace
