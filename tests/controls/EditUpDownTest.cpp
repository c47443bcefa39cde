#include "controls/EditUpDown.h"

#include "platform/Accessibility.h"

#include "controls/Container.h"
#include "platform/UpDown.h"
#include "tests/support/TypeInto.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace gyrovant {
namespace {

using Configure = std::function<void(TEditUpDown&)>;

// A shown, active window holding the control and a second edit box to move the focus to.
class EditUpDownTest : public ::testing::Test {
public:
    void SetUp() override {
        host.resize(240, 80);
        control = new TEditUpDown(&host);
        control->SetBounds(10, 10, 65, 29);
        other = new QLineEdit(&host);
        other->setGeometry(120, 10, 80, 24);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        other->setFocus(Qt::OtherFocusReason);
    }

    void Listen() {
        control->OnChange = [this](TEditUpDown* sender) {
            EXPECT_EQ(sender, control);
            changes.push_back(sender->Value());
        };
    }

    QLineEdit* Edit() const { return control->Edit(); }

    // Replaces the edit box's text by typing, as a user would.
    void Type(const QString& text) { TypeInto(Edit(), text); }

    void Leave() { other->setFocus(Qt::TabFocusReason); }

    void Wheel(QWidget* target, int delta, bool* accepted = nullptr) {
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        if (accepted != nullptr) *accepted = event.isAccepted();
    }

    QPoint UpArrow() const { return {control->Spin()->width() / 2, control->Spin()->height() / 4}; }
    QPoint DownArrow() const {
        return {control->Spin()->width() / 2, control->Spin()->height() * 3 / 4};
    }

    QWidget host;
    TEditUpDown* control = nullptr;
    QLineEdit* other = nullptr;
    std::vector<std::int32_t> changes;
};

TEST_F(EditUpDownTest, FreshControlShowsZeroInZeroToHundred) {
    EXPECT_EQ(Edit()->text(), "0");
    EXPECT_EQ(control->Value(), 0);
    EXPECT_EQ(control->Min(), 0);
    EXPECT_EQ(control->Max(), 100);
    EXPECT_EQ(control->Scale(), 1);
    EXPECT_EQ(control->Spin()->Position(), 0);
    EXPECT_EQ(control->Spin()->focusPolicy(), Qt::NoFocus);
}

// Hex text is padded to one digit per four significant bits of the maximum.
TEST_F(EditUpDownTest, HexDigitsCoverTheSignificantBitsOfMax) {
    const struct {
        std::int32_t max;
        const char* text;
    } cases[] = {{0, "0"}, {1, "0"}, {100, "00"}, {255, "00"}, {256, "000"}, {INT_MAX, "00000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        TEditUpDown e(&host);
        e.SetMax(c.max);
        e.SetHex(true);
        e.SetValue(0);
        EXPECT_EQ(e.Edit()->text(), c.text);
    }
}

// Property writes clamp and rewrite the text at once, in the order they are made, and never
// raise OnChange.
TEST_F(EditUpDownTest, PropertyWritesClampAndShow) {
    const struct {
        const char* name;
        Configure setup;
        std::int32_t value;
        const char* text;
    } cases[] = {
        {"above max", [](TEditUpDown& e) { e.SetMin(3), e.SetMax(26), e.SetValue(50); }, 26, "26"},
        {"below min", [](TEditUpDown& e) { e.SetMin(3), e.SetMax(26), e.SetValue(0); }, 3, "3"},
        {"designed order", [](TEditUpDown& e) { e.SetMin(3), e.SetMax(26), e.SetValue(8); }, 8,
         "8"},
        {"value before max", [](TEditUpDown& e) { e.SetMax(5), e.SetValue(8), e.SetMax(26); }, 5,
         "5"},
        {"crossed bounds", [](TEditUpDown& e) { e.SetMin(10), e.SetMax(5), e.SetValue(0); }, 5,
         "5"},
        {"crossed bounds high", [](TEditUpDown& e) { e.SetMin(10), e.SetMax(5), e.SetValue(99); },
         5, "5"},
        {"decimals", [](TEditUpDown& e) { e.SetDecimals(1), e.SetValue(15); }, 15, "1.5"},
        {"negative decimals",
         [](TEditUpDown& e) { e.SetMin(-10), e.SetDecimals(2), e.SetValue(-5); }, -5, "-0.05"},
        {"scale", [](TEditUpDown& e) { e.SetScale(5), e.SetValue(3); }, 3, "15"},
        {"scale wraps in 32 bits",
         [](TEditUpDown& e) { e.SetMax(INT_MAX), e.SetScale(65536), e.SetValue(65536); }, 65536,
         "0"},
        {"hex digits follow max 255",
         [](TEditUpDown& e) { e.SetMax(255), e.SetHex(true), e.SetValue(10); }, 10, "0A"},
        {"hex digits follow max 4095",
         [](TEditUpDown& e) { e.SetMax(4095), e.SetHex(true), e.SetValue(10); }, 10, "00A"},
        {"hex max 0 pads nothing",
         [](TEditUpDown& e) { e.SetMin(-5), e.SetMax(0), e.SetHex(true), e.SetValue(0); }, 0, "0"},
        {"hex negative", [](TEditUpDown& e) { e.SetMin(-5), e.SetHex(true), e.SetValue(-1); }, -1,
         "FFFFFFFF"},
        {"hex shows value times scale",
         [](TEditUpDown& e) { e.SetMax(255), e.SetScale(16), e.SetHex(true), e.SetValue(10); }, 10,
         "A0"},
        {"too many decimals", [](TEditUpDown& e) { e.SetDecimals(1000000000), e.SetValue(7); }, 7,
         "0.000000007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEditUpDown e(&host);
        int raised = 0;
        e.OnChange = [&raised](TEditUpDown*) { ++raised; };
        c.setup(e);
        EXPECT_EQ(e.Edit()->text(), c.text);
        EXPECT_EQ(e.Value(), c.value);
        EXPECT_EQ(raised, 0);
    }
}

// Typed text is read back when the edit box loses the focus.
TEST_F(EditUpDownTest, TypedTextIsReadBackOnLeaving) {
    const auto range = [](int min, int max) {
        return [=](TEditUpDown& e) { e.SetMin(min), e.SetMax(max); };
    };
    const Configure none = [](TEditUpDown&) {};
    const Configure hex = [](TEditUpDown& e) { e.SetHex(true); };
    const struct {
        Configure setup;
        const char* typed;
        std::int32_t value;
        const char* text;
    } cases[] = {
        {none, "12abc", 12, "12"},
        {none, "abc", 0, "0"},
        {range(3, 26), "abc", 3, "3"},
        {range(-5, 5), "", -5, "-5"},
        {range(-5, 5), "abc", 0, "0"},
        {none, "$1A", 26, "26"},
        {none, "0x1a", 26, "26"},
        {none, "0X1A", 26, "26"},
        {hex, "$1A", 0, "00"},
        {hex, "0x1a", 0, "00"},
        {hex, "1A", 26, "1A"},
        {[](TEditUpDown& e) { e.SetMin(3), e.SetHex(true); }, "$1A", 3, "03"},
        {none, "1.5", 2, "2"},
        {none, "2.4", 2, "2"},
        // Negative numbers round to the nearest whole number too, so the control's own text
        // reads back as the same value.
        {range(-10, 10), "-5", -5, "-5"},
        {range(-10, 10), "-2.4", -2, "-2"},
        {range(-10, 10), "-2.6", -3, "-3"},
        {[](TEditUpDown& e) { e.SetMin(-10), e.SetDecimals(2); }, "-0.05", -5, "-0.05"},
        {none, "2.5e1", 25, "25"},
        {[](TEditUpDown& e) { e.SetDecimals(1); }, "2.36", 24, "2.4"},
        {[](TEditUpDown& e) { e.SetScale(5); }, "17", 3, "15"},
        {[](TEditUpDown& e) { e.SetScale(5); }, "$11", 3, "15"},
        // The hexadecimal reader's bits are unsigned before the division.
        {[](TEditUpDown& e) { e.SetMin(INT_MIN), e.SetMax(INT_MAX), e.SetScale(2); }, "$FFFFFFFF",
         INT_MAX, "-2"},
        // Numbers within 64 bits keep their low 32 bits; beyond that (or beyond a double) they
        // saturate into the 32-bit range, so a huge number lands on Max and a huge negative
        // one on Min.
        {none, "4294967297", 1, "1"},
        {none, "1e400", 100, "100"},
        {range(-5, 5), "-1e400", -5, "-5"},
        {none, "99999999999999999999", 100, "100"},
        {range(-5, 5), "-99999999999999999999", -5, "-5"},
        {[](TEditUpDown& e) { e.SetDecimals(1000000000); }, "1", 100, "0.000000100"},
        // Quotients that overflow, and the invalid scale 0, must not trap.
        {[](TEditUpDown& e) { e.SetMin(INT_MIN), e.SetScale(-1); }, "-1e400", 100, "-100"},
        {[](TEditUpDown& e) { e.SetMin(INT_MIN), e.SetMax(INT_MAX), e.SetScale(-1); }, "$80000000",
         INT_MIN, "-2147483648"},
        {[](TEditUpDown& e) { e.SetScale(0); }, "7", 7, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        control->OnChange = nullptr;
        control->SetScale(1), control->SetDecimals(0), control->SetHex(false);
        control->SetMin(0), control->SetMax(100), control->SetValue(0);
        c.setup(*control);
        Listen();
        changes.clear();
        Type(c.typed);
        EXPECT_TRUE(changes.empty()) << "converted while typing";
        Leave();
        EXPECT_EQ(Edit()->text(), c.text);
        EXPECT_EQ(changes, std::vector<std::int32_t>{c.value});
        EXPECT_EQ(control->Value(), c.value);
        EXPECT_EQ(changes.size(), 1u) << "committed twice";
    }
}

// Each key costs the edit box the length of its text, so the text is bounded: thousands of
// typed digits cost linear time, and still read as the huge number they are.
TEST_F(EditUpDownTest, ThousandsOfTypedDigitsAreBounded) {
    Type(QString(2000, QLatin1Char('9')));
    EXPECT_EQ(Edit()->text(), QString(TEditUpDown::MaxTextLength, QLatin1Char('9')));
    Leave();
    EXPECT_EQ(control->Value(), 100);
    // Leading zeros up to the bound keep the number.
    Type(QString(TEditUpDown::MaxTextLength - 2, QLatin1Char('0')) + "42");
    Leave();
    EXPECT_EQ(control->Value(), 42);
}

TEST_F(EditUpDownTest, ReadingValueCommitsPendingTextOnce) {
    control->SetMin(3), control->SetMax(26);
    Listen();
    Type("30");
    EXPECT_EQ(Edit()->text(), "30");
    EXPECT_EQ(control->Value(), 26);
    EXPECT_EQ(Edit()->text(), "26");
    EXPECT_EQ(control->Value(), 26);
    EXPECT_EQ(changes, std::vector<std::int32_t>{26});
}

// Which input paths step the value and which of them raise OnChange.
TEST_F(EditUpDownTest, InputPathsStepByOne) {
    const struct {
        const char* name;
        std::function<void(EditUpDownTest&)> act;
        std::int32_t value;
        bool notifies;
    } cases[] = {
        {"value write", [](EditUpDownTest& t) { t.control->SetValue(57); }, 57, false},
        {"wheel on edit", [](EditUpDownTest& t) { t.Wheel(t.Edit(), 120); }, 51, false},
        {"wheel on control", [](EditUpDownTest& t) { t.Wheel(t.control, 120); }, 51, false},
        {"wheel on arrows", [](EditUpDownTest& t) { t.Wheel(t.control->Spin(), -120); }, 49, false},
        {"half notches add up",
         [](EditUpDownTest& t) { t.Wheel(t.Edit(), 60), t.Wheel(t.Edit(), 60); }, 51, false},
        {"two notches down", [](EditUpDownTest& t) { t.Wheel(t.Edit(), -240); }, 48, false},
        {"up key", [](EditUpDownTest& t) { QTest::keyClick(t.Edit(), Qt::Key_Up); }, 51, true},
        {"down key", [](EditUpDownTest& t) { QTest::keyClick(t.Edit(), Qt::Key_Down); }, 49, true},
        {"upper arrow",
         [](EditUpDownTest& t) {
             QTest::mouseClick(t.control->Spin(), Qt::LeftButton, {}, t.UpArrow());
         },
         51, true},
        {"lower arrow",
         [](EditUpDownTest& t) {
             QTest::mouseClick(t.control->Spin(), Qt::LeftButton, {}, t.DownArrow());
         },
         49, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control->SetValue(50);
        Leave();
        Listen();
        changes.clear();
        c.act(*this);
        EXPECT_EQ(control->Value(), c.value);
        EXPECT_EQ(Edit()->text(), QString::number(c.value));
        EXPECT_EQ(changes.size(), c.notifies ? 1u : 0u);
        EXPECT_EQ(control->Spin()->Position(), 0);
    }
}

TEST_F(EditUpDownTest, WheelIsTakenAndCommitsPendingText) {
    Listen();
    Type("20");
    bool accepted = false;
    Wheel(Edit(), 120, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(control->Value(), 21);
    // The commit of the typed text notifies; the wheel step itself does not.
    EXPECT_EQ(changes, std::vector<std::int32_t>{20});
}

TEST_F(EditUpDownTest, ArrowClickCommitsTypedTextAndFocusesTheEdit) {
    control->SetValue(20);
    Listen();
    Type("30");
    // The arrows take no focus, so the typed text is still pending when the click comes.
    QTest::mouseClick(control->Spin(), Qt::LeftButton, {}, UpArrow());
    EXPECT_EQ(changes, (std::vector<std::int32_t>{30, 31}));
    EXPECT_TRUE(Edit()->hasFocus());

    Leave();
    QTest::mouseClick(control->Spin(), Qt::LeftButton, {}, DownArrow());
    EXPECT_EQ(changes, (std::vector<std::int32_t>{30, 31, 30}));
    EXPECT_TRUE(Edit()->hasFocus());
}

// Arrow keys at a limit keep the value, rewrite and select the text and still notify.
TEST_F(EditUpDownTest, ArrowKeyAtLimitStaysAndNotifies) {
    const struct {
        std::int32_t min, max, start;
        Qt::Key key;
    } cases[] = {
        {3, 26, 26, Qt::Key_Up},
        {3, 26, 3, Qt::Key_Down},
        {INT_MIN, INT_MAX, INT_MAX, Qt::Key_Up},
        {INT_MIN, INT_MAX, INT_MIN, Qt::Key_Down},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        control->OnChange = nullptr;
        control->SetMin(c.min), control->SetMax(c.max), control->SetValue(c.start);
        Listen();
        changes.clear();
        Edit()->setFocus(Qt::OtherFocusReason);
        Edit()->setCursorPosition(0);
        QTest::keyClick(Edit(), c.key);
        EXPECT_EQ(changes, std::vector<std::int32_t>{c.start});
        EXPECT_EQ(Edit()->text(), QString::number(c.start));
        EXPECT_EQ(Edit()->selectedText(), Edit()->text());
    }
}

TEST_F(EditUpDownTest, ArrowKeyCommitsTypedTextFirst) {
    control->SetMin(3), control->SetMax(26);
    Listen();
    Type("99");
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{26, 25}));
    EXPECT_EQ(Edit()->text(), "25");
}

TEST_F(EditUpDownTest, CalculatedDisplayIgnoresTypedDecimalsButTakesHex) {
    std::vector<std::int32_t> positions;
    control->SetScale(3);
    control->OnCalculate = [&positions](std::int32_t position) {
        positions.push_back(position);
        return position * 10;
    };
    control->SetValue(5);
    EXPECT_EQ(positions.back(), 15);
    EXPECT_EQ(Edit()->text(), "150");

    const struct {
        const char* typed;
        std::int32_t value;
        const char* text;
    } cases[] = {{"7", 5, "150"}, {"$1E", 10, "300"}, {"0x0f", 5, "150"}, {"0X1E", 10, "300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        control->SetValue(5);
        Listen();
        changes.clear();
        Type(c.typed);
        Leave();
        EXPECT_EQ(changes, std::vector<std::int32_t>{c.value});
        EXPECT_EQ(Edit()->text(), c.text);
    }
}

// Holding an arrow repeats one step at a time; at the limit the arrows stay usable and the
// steps keep notifying without moving the value.
TEST_F(EditUpDownTest, HeldArrowRepeatsUntilTheLimit) {
    const int threshold =
        control->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr);
    const int rate = control->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr);
    const struct {
        bool up;
        std::int32_t start;
        std::vector<std::int32_t> steps;
    } cases[] = {{true, 1, {2, 3, 3, 3, 3}}, {false, 2, {1, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.up ? "up" : "down");
        control->SetMin(0), control->SetMax(3), control->SetValue(c.start);
        Listen();
        changes.clear();
        const QPoint at = c.up ? UpArrow() : DownArrow();
        QTest::mousePress(control->Spin(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return changes.size() >= c.steps.size(); }, 20000));
        QTest::mouseRelease(control->Spin(), Qt::LeftButton, {}, at);
        changes.resize(std::min(changes.size(), c.steps.size()));
        EXPECT_EQ(changes, c.steps);
        EXPECT_EQ(control->Spin()->Position(), 0);
        EXPECT_TRUE(control->Spin()->isEnabled());
        // Released: no more steps.
        const auto count = changes.size();
        QTest::qWait(threshold + 2 * rate);
        EXPECT_EQ(changes.size(), count);
    }
}

TEST_F(EditUpDownTest, FirstClickAfterEnteringSelectsAll) {
    control->SetValue(42);
    const QPoint inside(4, Edit()->height() / 2);
    QTest::mouseClick(Edit(), Qt::LeftButton, {}, inside);
    EXPECT_TRUE(Edit()->hasFocus());
    EXPECT_EQ(Edit()->selectedText(), "42");
    // The second click places the cursor as usual.
    QTest::mouseClick(Edit(), Qt::LeftButton, {}, inside);
    EXPECT_FALSE(Edit()->hasSelectedText());

    // Entering by Tab selects the text already; a click into that selection keeps it whole.
    Leave();
    Edit()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Edit()->selectedText(), "42");
    QTest::mouseClick(Edit(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(Edit()->selectedText(), "42");

    // A key pressed between entering and clicking cancels the select-all.
    Leave();
    Edit()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Edit(), Qt::Key_End);
    QTest::mouseClick(Edit(), Qt::LeftButton, {}, inside);
    EXPECT_FALSE(Edit()->hasSelectedText());
}

// Assistive technology sees one spin button: value, range and step, the edit box's text, and
// actions that step it as the arrow keys do. The edit box and the arrows are its parts.
TEST_F(EditUpDownTest, AssistiveTechnologySeesOneSpinButton) {
    control->SetMin(3);
    control->SetMax(26);
    control->SetValue(25);
    Listen();
    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->role(), QAccessible::SpinBox);
    EXPECT_EQ(spin->childCount(), 0);
    EXPECT_EQ(AccessibleOwner(Edit()), control);
    EXPECT_EQ(AccessibleOwner(control->Spin()), control);
    QAccessibleTextInterface* text = spin->textInterface();
    QAccessibleValueInterface* value = spin->valueInterface();
    QAccessibleActionInterface* actions = spin->actionInterface();
    ASSERT_TRUE(text != nullptr && value != nullptr && actions != nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "25");

    actions->doAction(QAccessibleActionInterface::increaseAction());
    // At Max it stays and still notifies, as the Up key does.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(changes, (std::vector<std::int32_t>{26, 26, 25}));
    value->setCurrentValue(40);
    EXPECT_EQ(value->currentValue().toInt(), 26);
    EXPECT_EQ(Edit()->text(), "26");
    EXPECT_EQ(changes.back(), 26);

    // Typed text is the text at once; the value follows when it is read back.
    Type("12");
    EXPECT_EQ(text->text(0, text->characterCount()), "12");
    EXPECT_EQ(value->currentValue().toInt(), 26);
    EXPECT_TRUE(spin->state().focused) << "the edit box's focus is the spin button's";
    EXPECT_TRUE(spin->state().editable);
    Leave();
    EXPECT_EQ(value->currentValue().toInt(), 12);
    EXPECT_FALSE(spin->state().focused);
}

TEST_F(EditUpDownTest, LaysOutEditAndArrows) {
    const int spinWidth = control->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int editHeight = Edit()->sizeHint().height();
    control->SetBounds(116, 8, 65, 29);
    EXPECT_EQ(control->geometry(), QRect(116, 8, 65, 29));
    EXPECT_EQ(control->Spin()->geometry(), QRect(65 - spinWidth, 0, spinWidth, 29));
    EXPECT_EQ(Edit()->geometry(), QRect(0, (29 - editHeight) / 2, 64 - spinWidth, editHeight));

    // Plain Qt resizing (layouts) lays out the same way.
    control->resize(90, 40);
    EXPECT_EQ(control->Spin()->geometry(), QRect(90 - spinWidth, 0, spinWidth, 40));
    EXPECT_EQ(Edit()->geometry(), QRect(0, (40 - editHeight) / 2, 89 - spinWidth, editHeight));
}

// A parent that paints red by hand while its palette says blue, so a child that filled its
// own background from the inherited palette would show blue.
class RedParent : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// The container and the control draw nothing of their own: the parent shows through the gap
// between the edit box and the arrows.
TEST(ContainerTest, PaintsNothingOfItsOwn) {
    RedParent parent;
    parent.resize(100, 50);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    palette.setColor(QPalette::Base, Qt::blue);
    parent.setPalette(palette);
    auto* container = new TContainer(&parent);
    container->setGeometry(0, 0, 40, 40);
    auto* control = new TEditUpDown(&parent);
    control->SetBounds(40, 0, 60, 50);

    const QImage image = parent.grab().toImage();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::red));
    }
    const int gapX = 40 + control->Spin()->geometry().left() - 1;
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ(image.pixelColor(gapX, y), QColor(Qt::red)) << y;
    // Above and below the edit box as well.
    EXPECT_EQ(image.pixelColor(45, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(45, 49), QColor(Qt::red));
}

} // namespace
} // namespace gyrovant
