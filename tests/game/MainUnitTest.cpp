#include "game/MainUnit.h"

#include "controls/EditUpDown.h"
#include "dialogs/SetupUnit.h"
#include "game/HelpText.h"
#include "game/WheelRenderer.h"
#include "platform/QtCanvas.h"

#include "platform/Services.h"
#include "settings/INIUnit.h"
#include "tests/support/TestServices.h"

#include <QAccessible>
#include <QBackingStore>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qpa/qplatformbackingstore.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gyrovant {
namespace {

// What the window shows: its buffer in Qt's backing store, as the last paints left it.
QImage Shown(QWidget& window) {
    return window.backingStore()->handle()->toImage().convertToFormat(QImage::Format_RGB32);
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Hooks().PlaySound = [this](const std::string& name) { Sounds.push_back(name); };
        Form = std::make_unique<TMainForm>();
        Form->Timer->SetEnabled(false); // ticks are driven by hand
        Form->Model().Settings.Friction = 98;
    }
    void TearDown() override { Form.reset(); }
    void Type(char key) { QTest::keyClick(Form.get(), key); }

    std::vector<std::string> Sounds;
    std::unique_ptr<TMainForm> Form;
    TScopedHooks ResetHooks;
};

TEST_F(MainFormTest, HelpTextKeepsEveryEscapeForTheMarkup) {
    EXPECT_EQ(HelpText.size(), 360u);
    EXPECT_EQ(HelpText.substr(0, 8), "\\b\\u\\|Gy");
    EXPECT_EQ(HelpText.substr(HelpText.size() - 6), "Number");
}

TEST_F(MainFormTest, MenuHasTheItemsInOrder) {
    std::vector<QString> captions;
    for (QAction* action : Form->PopupMenu->actions())
        captions.push_back(action->text());
    EXPECT_EQ(captions,
              (std::vector<QString>{"New Game ...", "Quit", "", "Help ...", "About ..."}));
    EXPECT_TRUE(Form->N1->isSeparator());
}

TEST_F(MainFormTest, TypedLetterSpinsToItsSectorWithClicksAndTheBadgeFollows) {
    Form->resize(500, 400);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get())); // only a shown window paints
    Type('c');
    TWheelModel& model = Form->Model();
    ASSERT_TRUE(model.Spinning);
    EXPECT_EQ(model.Winner, 2);
    for (int tick = 0; tick < 100 && model.Spinning; ++tick)
        Form->TimerTimer();
    EXPECT_FALSE(model.Spinning);
    // The tick that ends the spin still draws it spinning; the next visible step shows the badge.
    for (int tick = 0; tick < 20; ++tick)
        Form->TimerTimer();
    ASSERT_FALSE(Sounds.empty());
    EXPECT_EQ(Sounds.front(), "clickfast.wav");
    // The picture was redrawn at rest: the badge shows the winner's colour (yellow).
    const QImage picture = Shown(*Form);
    EXPECT_EQ(picture.pixelColor(picture.width() - 4, 20), QColor(255, 255, 0));
}

// The start-up dialog runs while the window is still hidden; the first picture the window
// shows must be drawn from what the dialog left, not from what the settings file held.
TEST_F(MainFormTest, FirstPictureAfterTheStartUpDialogShowsTheChosenSettings) {
    const struct {
        const char* name;
        GameSettings stored;
        const char* typedSectors; // nullptr: the dialog is closed unchanged
        bool tickAlpha;
        GameSettings chosen;
    } cases[] = {
        {"3 lettered sectors", {12, false, false, 6, 98}, "3", true, {3, true, false, 6, 98}},
        {"40 stored", {40, false, false, 6, 98}, nullptr, false, {26, false, false, 6, 98}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form = std::make_unique<TMainForm>();
        Form->Timer->SetEnabled(false);
        Form->Model().Settings = c.stored;
        TSetupForm dialog(Form->Model().Settings);
        SetupForm = &dialog;
        QTimer::singleShot(0, &dialog, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            if (c.typedSectors != nullptr) {
                dialog.eSectors->Edit()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(dialog.eSectors->Edit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(dialog.eSectors->Edit(), c.typedSectors);
            }
            if (c.tickAlpha) QTest::mouseClick(dialog.cbAlpha, Qt::LeftButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        Form->resize(200, 160);
        Form->show(); // runs the dialog
        SetupForm = nullptr;
        ASSERT_FALSE(dialog.isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));

        TWheelModel expected([](std::int32_t) { return 0; });
        expected.Settings = c.chosen;
        QImage picture(Form->ClientWidth(), Form->ClientHeight(), QImage::Format_RGB32);
        {
            TQtCanvas canvas(picture);
            canvas.Antialiased = true;
            RenderWheel(canvas, expected, picture.width(), picture.height());
        }
        EXPECT_EQ(Form->grab().toImage().convertToFormat(QImage::Format_RGB32), picture);
    }
}

// At rest the timer is stopped; a spin starts it, and it stops once further ticks would change
// nothing. The spin ends exactly as with a timer that never stops.
TEST_F(MainFormTest, TimerRunsOnlyWhileTheModelHasSomethingToDo) {
    {
        TMainForm fresh;
        EXPECT_FALSE(fresh.Timer->Enabled());
    }
    Form->resize(500, 400);
    Form->show();
    // A window paints only once it is shown on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TWheelModel& model = Form->Model();
    for (const char key : {'c', 'e'}) {
        Type(key);
        ASSERT_TRUE(Form->Timer->Enabled()) << key;
        TWheelModel always = model;
        int clicks = 0;
        const std::size_t soundsBefore = Sounds.size();
        int ticks = 0;
        for (; Form->Timer->Enabled() && ticks < 10000; ++ticks) {
            Form->TimerTimer();
        }
        EXPECT_FALSE(Form->Timer->Enabled()) << key;
        for (int tick = 0; tick < ticks + 1000; ++tick) {
            always.Tick([&] { ++clicks; }, {});
        }
        EXPECT_FALSE(model.Spinning);
        EXPECT_EQ(model.Angle, always.Angle) << key;
        EXPECT_EQ(model.LastTenths, always.LastTenths) << key;
        EXPECT_EQ(static_cast<int>(Sounds.size() - soundsBefore), clicks) << key;
    }
    // The last picture shows the badge of the last winner (sector E, light teal).
    const QImage picture = Shown(*Form);
    EXPECT_EQ(picture.pixelColor(picture.width() - 4, 20), QColor(0, 192, 192));
    // A key that starts no spin leaves the timer stopped.
    Type('0');
    EXPECT_FALSE(Form->Timer->Enabled());
}

TEST_F(MainFormTest, EscapeClosesTheWindowEvenDuringASpin) {
    Form->show();
    Type('a');
    ASSERT_TRUE(Form->Model().Spinning);
    Type(27);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(MainFormTest, ResizeRedrawsForTheNewSizeAtOnce) {
    Form->show();
    Form->resize(300, 600);
    QApplication::processEvents();
    const QImage shown = Shown(*Form);
    const qreal ratio = Form->devicePixelRatioF();
    EXPECT_EQ(shown.size() / ratio, QSize(300, 600));
    // A window taller than wide: the wheel is centred vertically, black above it.
    EXPECT_EQ(shown.pixelColor(QPoint(150, 20) * ratio), QColor(Qt::black));
}

// However large a window a damaged settings file or a scale factor makes (ctest runs this once
// more with QT_SCALE_FACTOR=3, past the raster engine's 16384 device pixels a side), it paints
// its wheel.
TEST_F(MainFormTest, PictureStaysWithin16384DevicePixelsASide) {
    Form->show();
    for (const QSize size : {QSize(300, 200), QSize(6000, 100), QSize(20000, 60)}) {
        Form->resize(size);
        QApplication::processEvents();
        const QString at = QString("%1x%2 at %3")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(Form->devicePixelRatioF());
        const QImage shown = Shown(*Form);
        const qreal ratio = Form->devicePixelRatioF();
        ASSERT_GE(shown.width() + 0.5, Form->ClientWidth() * ratio) << at.toStdString();
        ASSERT_GE(shown.height() + 0.5, Form->ClientHeight() * ratio) << at.toStdString();
        // Half way up from the hub, a sector's colour.
        const int cw = Form->ClientWidth(), ch = Form->ClientHeight();
        const int r = std::min(cw, ch) * 9 / 10 / 2;
        EXPECT_NE(shown.pixelColor(QPointF(cw / 2 + 0.5, ch / 2 - r / 2 + 0.5).toPoint() * ratio),
                  QColor(Qt::black))
            << at.toStdString();
    }
}

// Painting only reads the model: a kick stays until the tick that drew it clears it.
TEST_F(MainFormTest, PaintShowsTheKickWithoutClearingIt) {
    Form->resize(200, 160);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    const auto expected = [&](bool kicked) {
        TWheelModel model = Form->Model();
        model.PointerKick = kicked;
        QImage picture(Shown(*Form).size(), QImage::Format_RGB32);
        picture.setDevicePixelRatio(Form->devicePixelRatioF());
        TQtCanvas canvas(picture);
        canvas.Antialiased = true;
        RenderWheel(canvas, model, Form->ClientWidth(), Form->ClientHeight());
        return picture;
    };
    Form->Model().PointerKick = true;
    Form->repaint();
    EXPECT_TRUE(Form->Model().PointerKick);
    EXPECT_EQ(Shown(*Form), expected(true));
    Form->Model().PointerKick = false;
    Form->repaint();
    EXPECT_EQ(Shown(*Form), expected(false));
}

// A frame clears only what the last one drew: each picture of a spin, also those where the
// badge comes and goes, is the one drawn whole.
TEST_F(MainFormTest, EachFrameIsThePictureDrawnWhole) {
    Form->resize(300, 240);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TWheelModel& model = Form->Model();
    // Each frame paints only what changed; the window must show the frame drawn whole.
    const auto checkFrame = [&](int tick) {
        Form->RepaintChanged();
        const QImage shown = Shown(*Form);
        QImage whole(shown.size(), QImage::Format_RGB32);
        whole.setDevicePixelRatio(Form->devicePixelRatioF());
        TQtCanvas canvas(whole);
        canvas.Antialiased = true;
        RenderWheel(canvas, model, Form->ClientWidth(), Form->ClientHeight());
        ASSERT_EQ(shown, whole) << "tick " << tick;
    };
    for (const char key : {'c', 'e'}) {
        Type(key);
        for (int tick = 0; tick < 10000 && Form->Timer->Enabled(); ++tick) {
            Form->TimerTimer();
            checkFrame(tick);
        }
        ASSERT_GE(model.Winner, 0);
    }
}

TEST_F(MainFormTest, NewGameForgetsTheWinnerAndAllWins) {
    TWheelModel& model = Form->Model();
    model.Winner = 4;
    model.Used[1] = true;
    Form->mSetupClick();
    EXPECT_EQ(model.Winner, -1);
    EXPECT_FALSE(model.Used[1]);
}

TEST_F(MainFormTest, RightClickOpensThePopupMenuAndLeftClickDoesNothing) {
    Form->show();
    QTest::mouseClick(Form.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(Form->PopupMenu->isVisible());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50),
                            Form->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(Form.get(), &event);
    EXPECT_TRUE(Form->PopupMenu->isVisible());
    // Keys go to the menu, not to the wheel.
    QTest::keyClick(Form->PopupMenu, Qt::Key_A);
    EXPECT_FALSE(Form->Model().Spinning);
    Form->PopupMenu->hide();
}

// When the display is lost the window cannot be asked any more: what it saves then is what
// its own events last showed, under the same rules as an ordinary save.
TEST_F(MainFormTest, LastKnownStateFollowsTheWindowAndItsSettings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InitSettings(dir.path().toStdString() + "/");
    Form->show();
    Form->resize(610, 490);
    Form->move(150, 160);
    QApplication::processEvents();
    Form->Model().Settings.Sectors = 7;
    Form->SaveLastKnownState();
    EXPECT_EQ(ReadInteger("Sectors", 0), 7);
    EXPECT_EQ(ReadInteger("WinMainFormLeft", 0), Form->Left());
    EXPECT_EQ(ReadInteger("WinMainFormTop", 0), Form->Top());
    EXPECT_EQ(ReadInteger("WinMainFormWidth", 0), Form->Width());
    EXPECT_EQ(ReadInteger("WinMainFormHeight", 0), Form->Height());
    EXPECT_EQ(ReadInteger("WinMainFormLeft", 0), 150);

    // Maximised, the stored placement stays the last normal one.
    const int width = Form->Width();
    Form->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(Form->WindowState(), TWindowState::wsMaximized);
    Form->SaveLastKnownState();
    EXPECT_EQ(ReadInteger("WinMainFormWidth", 0), width);
    FinalizeSettings();
}

TEST_F(MainFormTest, MenuKeyAndShiftF10OpenTheMenuAtTheWheelsCentre) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {"Menu", Qt::Key_Menu, Qt::NoModifier, true},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
        {"F10", Qt::Key_F10, Qt::NoModifier, false},
        {"Ctrl+Shift+F10", Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, false},
    };
    Form->resize(400, 300);
    Form->show();
    const QPoint centre = Form->mapToGlobal(QPoint(200, 150));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(Form.get(), c.key, c.modifiers);
        EXPECT_EQ(Form->PopupMenu->isVisible(), c.opens);
        EXPECT_FALSE(Form->Model().Spinning);
        if (!c.opens) continue;
        EXPECT_EQ(Form->PopupMenu->pos(), centre);
        EXPECT_EQ(Form->PopupMenu->activeAction(), Form->mSetup);
        Form->PopupMenu->hide();
    }
}

// Each layout's key as X11 and Wayland report it: the XKB key code of the physical key (its
// US label in the comment), Qt's key and the text typed. A typed letter or digit keeps its
// meaning, and so does ASCII punctuation on a letter key; a character outside ASCII, or any
// key of the number row, falls back to what the same key types in the US layout.
TEST_F(MainFormTest, KeysFollowTheTypedCharacterWithTheUsLayoutAsFallback) {
    constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const struct {
        const char* layout;
        quint32 code;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char16_t* text;
        int winner; // -1: no spin
    } cases[] = {
        {"us", 38, Qt::Key_A, none, u"a", 0},                // a
        {"us", 10, Qt::Key_1, none, u"1", 0},                // 1
        {"us", 10, Qt::Key_Exclam, shift, u"!", -1},         // Shift+1
        {"de", 52, Qt::Key_Y, none, u"y", 24},               // z
        {"de", 29, Qt::Key_Z, none, u"z", 25},               // y
        {"de", 47, Qt::Key_Odiaeresis, none, u"\u00f6", -1}, // ;
        {"fr", 10, Qt::Key_Ampersand, none, u"&", 0},        // 1
        {"fr", 11, Qt::Key_Eacute, none, u"\u00e9", 1},      // 2
        {"fr", 19, Qt::Key_Agrave, none, u"\u00e0", -1},     // 0: "0" starts nothing
        {"fr", 10, Qt::Key_1, shift, u"1", 0},               // Shift+1
        {"fr", 24, Qt::Key_A, none, u"a", 0},                // q
        {"fr", 47, Qt::Key_M, none, u"m", 12},               // ;
        {"fr", 58, Qt::Key_Comma, none, u",", -1},           // m
        {"fr", 59, Qt::Key_Semicolon, none, u";", -1},       // ,
        {"fr", 14, Qt::Key_ParenLeft, none, u"(", 4},        // 5
        {"ru", 38, 0x0424, none, u"\u0444", 0},              // a
        {"ru", 38, 0x0424, shift, u"\u0424", 0},             // Shift+a
        {"ru", 58, 0x042c, none, u"\u044c", 12},             // m
        {"ru", 45, 0x041b, shift, u"\u041b", 10},            // Shift+k
        {"ru", 34, 0x0425, none, u"\u0445", -1},             // [
        {"ru", 38, 0x0424, Qt::ControlModifier, u"", -1},    // Ctrl+a
        {"ru", 0, Qt::Key_A, none, u"\u0444", 0},            // a, with no key code
        {"tr", 31, 0x0049, none, u"\u0131", 8},              // i: dotless i
        {"tr", 48, Qt::Key_I, none, u"i", 8},                // '
        {"tr", 34, 0x011e, none, u"\u011f", -1},             // [
    };
    TWheelModel& model = Form->Model();
    model.Settings.Sectors = 26;
    model.Settings.Alpha = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " key code " + std::to_string(c.code));
        model.Spinning = false;
        model.Winner = -1;
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.code, 0, 0,
                        QString::fromUtf16(c.text));
        QApplication::sendEvent(Form.get(), &press);
        EXPECT_EQ(model.Winner, c.winner);
        EXPECT_EQ(model.Spinning, c.winner >= 0);
    }
}

TEST_F(MainFormTest, KeyboardContextMenuRequestOpensAtTheCentreOnlyOnce) {
    // The platform reports the Menu key as a context-menu request at the pointer and then
    // as the key itself.
    Form->resize(400, 300);
    Form->show();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              Form->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Form.get(), &request);
    ASSERT_TRUE(Form->PopupMenu->isVisible());
    EXPECT_EQ(Form->PopupMenu->pos(), Form->mapToGlobal(QPoint(200, 150)));
    QTest::keyClick(Form.get(), Qt::Key_Menu);
    EXPECT_TRUE(Form->PopupMenu->isVisible());
    EXPECT_EQ(Form->PopupMenu->pos(), Form->mapToGlobal(QPoint(200, 150)));
    Form->PopupMenu->hide();
}

TEST_F(MainFormTest, MenuItemsAreReachedWithArrowsAndChosenWithEnter) {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_Menu);
    ASSERT_TRUE(Form->PopupMenu->isVisible());
    // Down past the separator to Help, up again to Quit.
    QTest::keyClick(Form->PopupMenu, Qt::Key_Down);
    QTest::keyClick(Form->PopupMenu, Qt::Key_Down);
    EXPECT_EQ(Form->PopupMenu->activeAction(), Form->mHelp);
    QTest::keyClick(Form->PopupMenu, Qt::Key_Up);
    EXPECT_EQ(Form->PopupMenu->activeAction(), Form->mQuit);
    QTest::keyClick(Form->PopupMenu, Qt::Key_Return);
    EXPECT_FALSE(Form->PopupMenu->isVisible());
    EXPECT_FALSE(Form->isVisible()) << "Quit was not chosen";
}

TEST_F(MainFormTest, WheelReportsItsStateToAssistiveTechnology) {
    // The announcement itself needs an active accessibility bridge: see the a11y tests.
    Form->show();
    QAccessibleInterface* wheel = QAccessible::queryAccessibleInterface(Form.get());
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->text(QAccessible::Name), "Wheel, 12 sectors, numbers");
    EXPECT_EQ(wheel->text(QAccessible::Description), "");

    Type('g'); // the sector labelled 7
    EXPECT_EQ(wheel->text(QAccessible::Description), "Spinning");
    TWheelModel& model = Form->Model();
    for (int tick = 0; tick < 100 && model.Spinning; ++tick)
        Form->TimerTimer();
    ASSERT_FALSE(model.Spinning);
    EXPECT_EQ(wheel->text(QAccessible::Description), "Winner: 7");

    // A new game with other settings: the new wheel, and no winner.
    model.Settings.Sectors = 5;
    model.Settings.Alpha = true;
    Form->mSetupClick();
    EXPECT_EQ(wheel->text(QAccessible::Name), "Wheel, 5 sectors, letters");
    EXPECT_EQ(wheel->text(QAccessible::Description), "");
    Type('b');
    for (int tick = 0; tick < 100 && model.Spinning; ++tick)
        Form->TimerTimer();
    EXPECT_EQ(wheel->text(QAccessible::Description), "Winner: B");

    // Read from the game itself: settings the New Game dialog writes show at once.
    model.Settings.Sectors = 8;
    EXPECT_EQ(wheel->text(QAccessible::Name), "Wheel, 8 sectors, letters");
    EXPECT_EQ(wheel->role(), QAccessible::Window);
}

// The main window under a window manager whose frame (1, 20, 1, 5) is known after the map.
class TFramedMainForm : public TMainForm {
public:
    // Qt's test platform draws no frame of its own around a frameless window.
    TFramedMainForm() { setWindowFlag(Qt::FramelessWindowHint); }
    bool Framed = false;

protected:
    QMargins FrameMargins() const override { return Framed ? QMargins(1, 20, 1, 5) : QMargins(); }
};

TEST(MainFormFrameTest, DesignedSizeIsTheOuterFrame) {
    TFramedMainForm form;
    form.Timer->SetEnabled(false);
    form.show();
    form.Framed = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.ClientWidth() == 517; }));
    EXPECT_EQ(form.ClientHeight(), 439);
    EXPECT_EQ(form.Width(), 519);
    EXPECT_EQ(form.Height(), 464);
}

} // namespace
} // namespace gyrovant
