/*
 * Drives the setup dialog with real Qt key, mouse and focus events and checks both what it shows
 * and what it leaves in the GameSettings object it was built on. Showing the form loads those
 * settings clamped to its ranges, and closing it writes the edits back, so a test fills the
 * settings first, then shows the form, and compares after it has closed. Tests that need the modal
 * behaviour go through RunModal, where the actions run inside the dialog's own loop; the rest call
 * Show and work on the open form directly. One form serves all the cases of a test, so the tables
 * also prove that it can be shown again.
 */
#include "dialogs/SetupUnit.h"

#include "controls/Box.h"
#include "controls/EditUpDown.h"
#include "model/WheelModel.h"
#include "platform/Colors.h"
#include "platform/Services.h"
#include "tests/support/TestServices.h"
#include "tests/support/TypeInto.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>

namespace gyrovant {
namespace {

// Packs the compared settings into a tuple, so that one EXPECT_EQ covers them together and a
// failure prints the values. A setting left out here is not compared by any test that uses this
// function.
std::tuple<int, bool, bool, int, int> Fields(const GameSettings& s) {
    return {s.Sectors, s.Alpha, s.Eliminate, s.Revs, s.Friction};
}

// The leftmost column holding a pixel that matches; the image's width when none does.
int FirstColumnWhere(const QImage& image, const std::function<bool(int x, int y)>& matches) {
    // Columns form the outer loop, so the first match is the leftmost one whatever its row.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (matches(x, y)) return x;
    // Returning the width makes an image without a match fail the callers' upper limit of 2, where
    // 0 would let it pass.
    return image.width();
}

class SetupFormTest : public ::testing::Test {
public:
    // The form is a member and already constructed when these hooks are set, so they can only
    // affect what it does from then on. The fixed cursor position is where the placement test
    // expects the shown dialog.
    void SetUp() override {
        Hooks().CursorPos = [] { return TPoint{300, 200}; };
        Hooks().DesktopSize = [] { return TSize{1920, 1080}; };
        Hooks().PrimaryScreenSize = [] { return TSize{1920, 1080}; };
    }
    // Closing writes to the settings, so a form left open by Show is closed here, while the
    // fixture's members still exist.
    void TearDown() override {
        if (form.isVisible()) form.close();
    }

    // Runs the dialog modally for real; the actions run inside its nested loop once the
    // dialog is active. A dialog the actions left open is closed so the test cannot hang.
    void RunModal(const std::function<void()>& actions) {
        // The timer must be queued before ShowModal, which does not return until the dialog
        // closes; it fires once an event loop runs. The actions are captured by copy.
        QTimer::singleShot(0, &form, [this, actions] {
            if (QTest::qWaitForWindowActive(&form)) {
                actions();
            } else {
                // A non-fatal failure lets control go on to the close below. A fatal one would
                // return from this lambda and leave ShowModal running. An ASSERT inside the
                // actions returns only from the actions, so the close still follows it.
                ADD_FAILURE() << "dialog never became active";
            }
            if (form.isVisible()) {
                ADD_FAILURE() << "dialog still open";
                form.close();
            }
        });
        // Returns only after the dialog has closed, so the caller's next line can check the stored
        // settings.
        form.ShowModal();
    }

    // Shows the dialog without a nested loop.
    void Show() {
        form.show();
        form.activateWindow();
        // Press sends its key to QApplication::focusWidget, which needs an active window, hence
        // the wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // The key goes to whichever widget has the focus at this moment, so a test that aims at one
    // control must move the focus there first.
    static void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    // Replaces a spin edit's text by typing, leaving it pending.
    static void Type(TEditUpDown* edit, const QString& text) { TypeInto(edit->Edit(), text); }

    // Declared before the form, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the settings outlive the form.
    GameSettings settings;
    TSetupForm form{settings};
    TScopedHooks ResetHooks;
};

// Enter is pressed without touching a control, yet the stored values change to the clamped ones:
// 40 sectors become 26 and a friction of 0 becomes 1, while the "limits" row shows that the end
// values themselves are kept.
TEST_F(SetupFormTest, ShowsTheSettingsClampedAndStoresThemEvenUnchanged) {
    const struct {
        const char* name;
        GameSettings stored;
        GameSettings shown;
    } cases[] = {
        {"damaged file", {40, false, true, 6, 0}, {26, false, true, 6, 1}},
        {"all below range", {-5, true, false, 0, -100}, {3, true, false, 1, 1}},
        {"all above range", {1000, true, true, 11, 99}, {26, true, true, 10, 98}},
        {"limits", {3, false, false, 10, 98}, {3, false, false, 10, 98}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Changed while the form is hidden; the next showing has to pick it up, since the same
        // form runs every row.
        settings = c.stored;
        RunModal([&] {
            EXPECT_EQ(form.eSectors->Edit()->text(), QString::number(c.shown.Sectors));
            EXPECT_EQ(form.cbAlpha->isChecked(), c.shown.Alpha);
            EXPECT_EQ(form.cbEliminate->isChecked(), c.shown.Eliminate);
            EXPECT_EQ(form.eRevs->Edit()->text(), QString::number(c.shown.Revs));
            EXPECT_EQ(form.eFriction->Edit()->text(), QString::number(c.shown.Friction));
            Press(Qt::Key_Return);
        });
        EXPECT_EQ(Fields(settings), Fields(c.shown));
    }
}

// Text that gives no number counts as the minimum, so both an empty box and "x" store 3. Too many
// digits for an int still end at the maximum, 26, and do not wrap round or fall back to 3.
TEST_F(SetupFormTest, TypedSectorsAreTakenClampedWhenEnterFollowsAtOnce) {
    const struct {
        const char* typed;
        int sectors;
    } cases[] = {{"20", 20}, {"30", 26}, {"", 3},
                 {"2", 3},   {"x", 3},   {"99999999999999999999999", 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starting from the defaults keeps one row's sectors from hiding a failure in the next.
        settings = GameSettings();
        RunModal([&] {
            Type(form.eSectors, c.typed);
            Press(Qt::Key_Return);
        });
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(settings.Sectors, c.sectors);
        // The friction was not edited and must keep its default of 80.
        EXPECT_EQ(settings.Friction, 80);
    }
}

// However a spin edit is entered, typing replaces its number instead of adding to it.
TEST_F(SetupFormTest, EnteringASpinEditByAnyRouteSelectsItsText) {
    const struct {
        const char* name;
        std::function<void(TSetupForm&)> enter; // nullptr: the focus is already there
    } routes[] = {
        {"dialog opened again with the focus in it", nullptr},
        {"Tab", [](TSetupForm&) { Press(Qt::Key_Tab); }},
        {"click", [](TSetupForm& f) { QTest::mouseClick(f.eSectors->Edit(), Qt::LeftButton); }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        settings = GameSettings();
        settings.Sectors = 5;
        // The first showing leaves the focus in the sectors box.
        RunModal([&] {
            form.eSectors->Edit()->setFocus(Qt::TabFocusReason);
            Press(Qt::Key_Return);
        });
        RunModal([&] {
            if (route.enter) {
                // Moves the focus away first, so that the route really enters the box. Start comes
                // just before the sectors box in the tab order, so one Tab is enough.
                form.bContinue->setFocus(Qt::OtherFocusReason);
                route.enter(form);
            }
            ASSERT_EQ(QApplication::focusWidget(), form.eSectors->Edit());
            EXPECT_EQ(form.eSectors->Edit()->selectedText(), "5");
            // With the "5" selected, the typed 7 replaces it. Unselected, the text would become 57
            // or 75, which is stored as 26, so the check after closing would fail.
            QTest::keyClicks(form.eSectors->Edit(), "7");
            Press(Qt::Key_Return);
        });
        EXPECT_EQ(settings.Sectors, 7);
    }
}

// There is no cancel: however the dialog closes, what was edited is stored, including text
// typed and not yet confirmed.
TEST_F(SetupFormTest, EveryWayOfClosingStoresTheEdits) {
    const struct {
        const char* name;
        std::function<void(TSetupForm&)> close;
    } cases[] = {
        {"Enter", [](TSetupForm&) { Press(Qt::Key_Return); }},
        {"keypad Enter", [](TSetupForm&) { Press(Qt::Key_Enter); }},
        {"Escape", [](TSetupForm&) { Press(Qt::Key_Escape); }},
        {"Start clicked", [](TSetupForm& f) { QTest::mouseClick(f.bContinue, Qt::LeftButton); }},
        {"Space on Start",
         [](TSetupForm& f) {
             // Space acts on the focused control, so Start needs the focus before the key.
             f.bContinue->setFocus(Qt::TabFocusReason);
             Press(Qt::Key_Space);
         }},
        {"window closed", [](TSetupForm& f) { f.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both check boxes start unchecked with the defaults, so one toggle each must store true.
        settings = GameSettings();
        RunModal([&] {
            QTest::mouseClick(form.cbEliminate, Qt::LeftButton);
            // One check box is toggled by mouse and the other by keyboard, so both kinds of input
            // are covered.
            form.cbAlpha->setFocus(Qt::TabFocusReason);
            Press(Qt::Key_Space);
            Type(form.eRevs, "9");
            Type(form.eFriction, "150");
            // Typed last, so nothing stands between this text and the closing that has to store
            // it. The 150 typed for friction above is stored as its maximum, 98.
            Type(form.eSectors, "15");
            c.close(form);
        });
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(Fields(settings), Fields(GameSettings{15, true, true, 9, 98}));
    }
}

TEST_F(SetupFormTest, OpeningTwiceWithoutChangesWritesBackTheSameValues) {
    // All values lie inside their ranges, so clamping has nothing to change and any difference
    // comes from loading or storing.
    settings = {17, true, false, 9, 55};
    const GameSettings original = settings;
    RunModal([] { Press(Qt::Key_Return); });
    EXPECT_EQ(Fields(settings), Fields(original));
    RunModal([] { Press(Qt::Key_Escape); });
    EXPECT_EQ(Fields(settings), Fields(original));
}

// Key preview takes Enter and Escape before the focused control sees them.
TEST_F(SetupFormTest, EnterAndEscapeCloseFromAnyControlWhichNeverReceivesThem) {
    const struct {
        const char* name;
        // The lambdas capture nothing and so convert to a plain function pointer. They name
        // QWidget* as return type because the controls have different classes.
        QWidget* (*target)(TSetupForm&);
    } controls[] = {
        {"Start", [](TSetupForm& f) -> QWidget* { return f.bContinue; }},
        {"sectors", [](TSetupForm& f) -> QWidget* { return f.eSectors->Edit(); }},
        {"alphabet", [](TSetupForm& f) -> QWidget* { return f.cbAlpha; }},
        {"eliminate", [](TSetupForm& f) -> QWidget* { return f.cbEliminate; }},
        {"rotations", [](TSetupForm& f) -> QWidget* { return f.eRevs->Edit(); }},
        {"friction", [](TSetupForm& f) -> QWidget* { return f.eFriction->Edit(); }},
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        for (const auto& c : controls) {
            SCOPED_TRACE(testing::Message() << c.name << " key " << key);
            settings = {5, false, true, 3, 40};
            Show();
            QWidget* target = c.target(form);
            target->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), target);
            // The spies are set up after the focus has moved, so they count only what the key
            // itself causes.
            QSignalSpy clicked(form.bContinue, &QPushButton::clicked);
            QSignalSpy alphaToggled(form.cbAlpha, &QCheckBox::toggled);
            QSignalSpy eliminateToggled(form.cbEliminate, &QCheckBox::toggled);
            QSignalSpy returnPressed(form.eSectors->Edit(), &QLineEdit::returnPressed);
            QSignalSpy revsReturn(form.eRevs->Edit(), &QLineEdit::returnPressed);
            QSignalSpy frictionReturn(form.eFriction->Edit(), &QLineEdit::returnPressed);
            QTest::keyClick(target, key);
            EXPECT_FALSE(form.isVisible());
            // The dialog closes without a click on Start, even when Start has the focus.
            EXPECT_EQ(clicked.count(), 0);
            EXPECT_EQ(alphaToggled.count() + eliminateToggled.count(), 0);
            EXPECT_EQ(returnPressed.count() + revsReturn.count() + frictionReturn.count(), 0);
            EXPECT_EQ(form.eSectors->Edit()->text(), "5");
            EXPECT_EQ(Fields(settings), Fields(GameSettings{5, false, true, 3, 40}));
            // If the key failed to close the form, this closes it, so that the next pass starts
            // from a hidden form and loads its settings afresh.
            if (form.isVisible()) form.close();
        }
    }
}

// The counterpart of the test above: keys other than Enter and Escape must pass through the
// preview. Space toggles the check box, and Ctrl+A selects the text so that the 7 replaces it.
TEST_F(SetupFormTest, OtherKeysReachTheFocusedControl) {
    Show();
    form.cbAlpha->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    EXPECT_TRUE(form.cbAlpha->isChecked());
    form.eRevs->Edit()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.eRevs->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.eRevs->Edit(), "7");
    EXPECT_EQ(form.eRevs->Edit()->text(), "7");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(SetupFormTest, FocusStartsOnStartAndTabsDownThePanel) {
    Show();
    // Start stands at both ends of the list, so the last Tab checks that the order wraps round.
    // Backtab from there must wrap the other way, to the friction box.
    const QWidget* order[] = {form.bContinue,   form.eSectors->Edit(), form.cbAlpha,
                              form.cbEliminate, form.eRevs->Edit(),    form.eFriction->Edit(),
                              form.bContinue};
    EXPECT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after " << i << " tabs";
    }
    Press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form.eFriction->Edit());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(SetupFormTest, IsAFixedDialogWithItsControlsAtTheirDesignedPlaces) {
    // These checks run before the first showing, because showing moves the form away from its
    // designed position.
    EXPECT_EQ(form.windowTitle(), "Gyrovant");
    EXPECT_EQ(form.pos(), QPoint(46, 85));
    EXPECT_EQ(form.size(), QSize(198, 242));
    // Equal minimum and maximum sizes are what keep the user from resizing it.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_TRUE(form.KeyPreview);

    // Bounds are relative to the parent, so the parent is checked together with them: the same
    // rectangle under another parent would be a different place on the form.
    const struct {
        QWidget* control;
        QWidget* parent;
        QRect bounds;
    } cases[] = {
        {form.Panel1, &form, {4, 24, 189, 185}},
        {form.Label1, form.Panel1, {8, 8, 109, 29}},
        {form.Label2, form.Panel1, {8, 112, 109, 29}},
        {form.Label3, form.Panel1, {8, 144, 109, 29}},
        {form.Box1, form.Panel1, {8, 96, 177, 9}},
        {form.eSectors, form.Panel1, {116, 8, 65, 29}},
        {form.eRevs, form.Panel1, {116, 112, 65, 29}},
        {form.eFriction, form.Panel1, {116, 144, 65, 29}},
        {form.cbAlpha, form.Panel1, {8, 36, 121, 25}},
        {form.cbEliminate, form.Panel1, {8, 60, 121, 25}},
        {form.bContinue, &form, {56, 216, 81, 21}},
        {form.Label4, &form, {4, 4, 189, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->parentWidget(), c.parent);
        EXPECT_EQ(c.control->geometry(), c.bounds);
    }
    // With only its top edge drawn, the box appears as a separating line.
    EXPECT_TRUE(form.Box1->LineTop());
    EXPECT_FALSE(form.Box1->LineBottom() || form.Box1->LineLeft() || form.Box1->LineRight());

    // Shown, it moves to the mouse cursor.
    Show();
    EXPECT_EQ(form.pos(), QPoint(300, 200));
}

TEST_F(SetupFormTest, ACheckBoxTogglesOnAClickAnywhereOnItCaptionOrBox) {
    Show();
    for (QCheckBox* box : {form.cbAlpha, form.cbEliminate}) {
        SCOPED_TRACE(box->text().toStdString());
        // Tries each column at mid height, so a single dead column between caption and box is
        // found. The state is read again before each click, so one miss does not make the
        // following columns fail.
        for (int x = 0; x < box->width(); ++x) {
            const bool before = box->isChecked();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
            EXPECT_NE(box->isChecked(), before) << "column " << x;
        }
    }
}

// The designed faces are missing here; their substitutes must still fit the designed boxes.
TEST_F(SetupFormTest, CaptionsFitTheirControlsInTheDesignedFonts) {
    Show();
    // QFontInfo reports the font actually in use, while QFont would only repeat the one asked for.
    EXPECT_EQ(QFontInfo(form.Label1->font()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(form.Label1->font()).pixelSize(), 11);
    EXPECT_EQ(QFontInfo(form.Label4->font()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(form.Label4->font()).pixelSize(), 16);
    EXPECT_TRUE(QFontInfo(form.Label4->font()).bold());
    EXPECT_EQ(form.Label4->palette().color(QPalette::WindowText), ToQColor(clNavy));

    for (QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4}) {
        SCOPED_TRACE(label->text().toStdString());
        const QFontMetrics metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
        EXPECT_LE(metrics.height(), label->height());
    }
    // The casts give the list one element type, as check boxes and a push button do not share one
    // by themselves.
    for (QWidget* control :
         {static_cast<QWidget*>(form.cbAlpha), static_cast<QWidget*>(form.cbEliminate),
          static_cast<QWidget*>(form.bContinue)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        // The size hint counts the check box's indicator or the button's border as well as the
        // text.
        EXPECT_LE(control->sizeHint().width(), control->width());
    }
}

TEST_F(SetupFormTest, DrawsASunkenPanelAndCheckBoxesWithTheirCaptionsOnTheLeft) {
    Show();
    // The check boxes' captions start at their left edge, like the labels above them, and
    // their boxes stand at the right edge.
    for (QCheckBox* box : {form.cbAlpha, form.cbEliminate}) {
        SCOPED_TRACE(box->text().toStdString());
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        EXPECT_GT(indicator.left(), box->width() / 2);
        const QImage image = box->grab().toImage();
        // A grey value below 128 counts as caption ink, and it must appear in columns 0 to 2.
        EXPECT_LE(
            FirstColumnWhere(image, [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; }),
            2);
    }

    // The panel is sunk by two pixels: shadow above and left, highlight below and right.
    const QImage panel = form.Panel1->grab().toImage();
    const QColor shadow = ToQColor(clBtnShadow);
    const QColor highlight = ToQColor(clBtnHighlight);
    // Row and column 50 lie well away from the corners, where the two colours meet. At scale 1 the
    // panel is 189 by 185 pixels, so the highlight is expected in columns 188 and 187 and in rows
    // 184 and 183.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(panel.pixelColor(i, 50), shadow);
        EXPECT_EQ(panel.pixelColor(50, i), shadow);
        EXPECT_EQ(panel.pixelColor(panel.width() - 1 - i, 50), highlight);
        EXPECT_EQ(panel.pixelColor(50, panel.height() - 1 - i), highlight);
    }
    // The third pixel already has the face colour, so the edge is exactly two pixels wide.
    EXPECT_EQ(panel.pixelColor(2, 50), ToQColor(clBtnFace));

    // Reached by keyboard, a check box frames its caption where the caption is drawn.
    const QImage unfocused = form.cbAlpha->grab().toImage();
    form.bContinue->setFocus(Qt::OtherFocusReason);
    // Real Tab presses, from Start to the sectors box and on to the check box, make this keyboard
    // focus.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.cbAlpha);
    const QImage focused = form.cbAlpha->grab().toImage();
    // The first column that differs between the two pictures is the left edge of the focus frame.
    EXPECT_LE(
        FirstColumnWhere(
            focused, [&](int x, int y) { return focused.pixel(x, y) != unfocused.pixel(x, y); }),
        2);

    // Saves a picture for viewing only when the variable is set; no check depends on it.
    if (const char* dir = std::getenv("GYROVANT_SCREENSHOT_DIR"))
        form.grab().save(QString::fromLocal8Bit(dir) + "/SetupForm.png");
}

} // namespace
// A spin edit has no caption of its own, so its accessible name must be the text of the label
// beside it. Check boxes and the button are named by their own captions.
TEST_F(SetupFormTest, ScreenReadersNameEachControlAfterItsLabel) {
    Show();
    const struct {
        QWidget* control;
        QString name;
        QAccessible::Role role;
    } cases[] = {
        {form.eSectors, "Number Of Sectors", QAccessible::SpinBox},
        {form.eRevs, "Number Of Rotations", QAccessible::SpinBox},
        {form.eFriction, "Friction (%)", QAccessible::SpinBox},
        {form.cbAlpha, "Use Alphabet", QAccessible::CheckBox},
        {form.cbEliminate, "Eliminate Winners", QAccessible::CheckBox},
        {form.bContinue, "Start", QAccessible::Button},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
        EXPECT_EQ(face->role(), c.role);
    }
}

// A screen reader that walks the tree finds a modal dialog, a panel (not a frame) and spin
// buttons with their values and ranges.
TEST_F(SetupFormTest, AssistiveTechnologySeesAModalDialogWithSpinButtons) {
    // Fetched once before the form is shown and asked again while it is modal and after it has
    // closed, so the modal state must follow the form: false, true, then false.
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_FALSE(dialog->state().modal);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.Panel1)->role(), QAccessible::Pane);
    RunModal([&] {
        EXPECT_TRUE(dialog->state().modal);
        EXPECT_TRUE(dialog->state().active);
        const struct {
            TEditUpDown* edit;
            int min, max;
        } ranges[] = {{form.eSectors, 3, 26}, {form.eRevs, 1, 10}, {form.eFriction, 1, 98}};
        for (const auto& r : ranges) {
            SCOPED_TRACE(r.edit->objectName().toStdString());
            QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(r.edit);
            QAccessibleValueInterface* value = spin->valueInterface();
            ASSERT_NE(value, nullptr);
            // Compared with the control's own value, so the check does not depend on the default
            // settings; the ranges are the ones the clamping tests expect.
            EXPECT_EQ(value->currentValue().toInt(), r.edit->Value());
            EXPECT_EQ(value->minimumValue().toInt(), r.min);
            EXPECT_EQ(value->maximumValue().toInt(), r.max);
            EXPECT_EQ(value->minimumStepSize().toInt(), 1);
            EXPECT_EQ(spin->childCount(), 0) << "the edit box and arrows are parts, not objects";
        }
        // Ends the modal loop; without it RunModal would report a dialog still open.
        form.Close();
    });
    EXPECT_FALSE(dialog->state().modal);
}

} // namespace gyrovant
