#include "game/MainUnit.h"

#include "game/HelpText.h"

#include "platform/Services.h"

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace gyrovant {
namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Hooks().PlaySound = [this](const std::string& name) { Sounds.push_back(name); };
        Form = std::make_unique<TMainForm>();
        Form->Timer->stop(); // ticks are driven by hand
        Form->Model().Settings.Friction = 98;
    }
    void TearDown() override {
        Form.reset();
        Hooks() = {};
    }
    void Type(char key) { QTest::keyClick(Form.get(), key); }

    std::vector<std::string> Sounds;
    std::unique_ptr<TMainForm> Form;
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
    const QImage& picture = Form->Bitmap();
    EXPECT_EQ(picture.pixelColor(picture.width() - 4, 20), QColor(255, 255, 0));
}

// At rest the timer is stopped; a spin starts it, and it stops once further ticks would change
// nothing. The spin ends exactly as with a timer that never stops.
TEST_F(MainFormTest, TimerRunsOnlyWhileTheModelHasSomethingToDo) {
    {
        TMainForm fresh;
        EXPECT_FALSE(fresh.Timer->isActive());
    }
    Form->resize(500, 400);
    Form->show();
    TWheelModel& model = Form->Model();
    for (const char key : {'c', 'e'}) {
        Type(key);
        ASSERT_TRUE(Form->Timer->isActive()) << key;
        TWheelModel always = model;
        int clicks = 0;
        const std::size_t soundsBefore = Sounds.size();
        int ticks = 0;
        for (; Form->Timer->isActive() && ticks < 10000; ++ticks) {
            Form->TimerTimer();
        }
        EXPECT_FALSE(Form->Timer->isActive()) << key;
        for (int tick = 0; tick < ticks + 1000; ++tick) {
            always.Tick([&] { ++clicks; }, {});
        }
        EXPECT_FALSE(model.Spinning);
        EXPECT_EQ(model.Angle, always.Angle) << key;
        EXPECT_EQ(model.LastTenths, always.LastTenths) << key;
        EXPECT_EQ(static_cast<int>(Sounds.size() - soundsBefore), clicks) << key;
    }
    // The last picture shows the badge of the last winner (sector E, light teal).
    const QImage& picture = Form->Bitmap();
    EXPECT_EQ(picture.pixelColor(picture.width() - 4, 20), QColor(0, 192, 192));
    // A key that starts no spin leaves the timer stopped.
    Type('0');
    EXPECT_FALSE(Form->Timer->isActive());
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
    EXPECT_EQ(Form->Bitmap().size() / Form->Bitmap().devicePixelRatio(), QSize(300, 600));
    // A window taller than wide: the wheel is centred vertically, black above it.
    EXPECT_EQ(Form->Bitmap().pixelColor(150, 20), QColor(Qt::black));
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

} // namespace
} // namespace gyrovant
