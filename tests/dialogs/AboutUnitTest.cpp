#include "dialogs/AboutUnit.h"

#include "controls/BtnTransparent.h"
#include "lib/WindowsLib.h"
#include "platform/Colors.h"
#include "platform/Services.h"
#include "tests/support/TestServices.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gyrovant {
namespace {

using testing::ElementsAre;

// Runs the box modally and calls `during` from inside its modal loop once it is active;
// closes the box afterwards if `during` left it open. Returns whether it was still open.
bool WhileModal(TAboutForm& form, const std::function<void()>& during) {
    bool stillOpen = false;
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        during();
        stillOpen = form.isVisible();
        if (stillOpen) form.Close();
    });
    form.ShowModal();
    return stillOpen;
}

template <typename T = QWidget> T* Child(QWidget& form, const char* name) {
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class AboutFormTest : public testing::Test {
protected:
    void SetUp() override {
        // The main window has set the flag by the time the box is created.
        NoSplash = true;
        QCoreApplication::setApplicationName("Gyrovant");
        Hooks().CursorPos = [this] { return Cursor; };
        Hooks().DesktopSize = [] { return TSize{1920, 1080}; };
        Hooks().PrimaryScreenSize = [] { return TSize{1920, 1080}; };
        Hooks().OpenDocument = [this](const std::string& target) {
            Opened.push_back(target);
            return true;
        };
        Hooks().SetCurrentDir = [](const std::string&) { return true; };
        Form = std::make_unique<TAboutForm>();
    }

    void TearDown() override { Form.reset(); }

    TPoint Cursor{100, 120};
    std::vector<std::string> Opened;
    std::unique_ptr<TAboutForm> Form;
    TScopedHooks ResetHooks;
};

TEST_F(AboutFormTest, ActivationShowsTitleVersionAndIcons) {
    QCoreApplication::setApplicationName("Gyrovant Title");
    auto* title = Child<QLabel>(*Form, "ProductName");
    auto* revision = Child<QLabel>(*Form, "Revision");
    // The design texts until the box is first activated.
    EXPECT_EQ(title->text(), "Project Name");
    EXPECT_EQ(revision->text(), "Revision");

    WhileModal(*Form, [&] {
        EXPECT_EQ(title->text(), "Gyrovant Title");
        EXPECT_EQ(revision->text().toStdString(), GetFileVersionText());
        EXPECT_TRUE(revision->text().contains(QRegularExpression(R"(^\d+\.\d+\.\d+\.\d+$)")))
            << revision->text().toStdString();
        EXPECT_FALSE(Child<QLabel>(*Form, "AboutIcon")->pixmap().isNull());
    });

    // The picture beside the e-mail link is the one beside the web link.
    const QImage left = Child<QLabel>(*Form, "Image1")->pixmap().toImage();
    const QImage right = Child<QLabel>(*Form, "Image2")->pixmap().toImage();
    EXPECT_FALSE(left.isNull());
    EXPECT_EQ(left, right);
}

// The window's border of 4 pixels lies around the client area in the face colour, so the
// panel's bevel stands clear of the window's edge.
TEST_F(AboutFormTest, ABorderOfFourPixelsSurroundsTheClientArea) {
    EXPECT_EQ(Form->ClientWidth(), 274);
    EXPECT_EQ(Form->ClientHeight(), 232);
    EXPECT_EQ(Form->size(), QSize(282, 240));
    QWidget* panel = Child(*Form, "Panel1");
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 274, 201));
    EXPECT_EQ(panel->mapTo(Form.get(), QPoint(0, 0)), QPoint(4, 4));

    const QImage image = Form->grab().toImage();
    const QColor face = ToQColor(clBtnFace);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image.pixelColor(i, 100), face) << i;
        EXPECT_EQ(image.pixelColor(100, i), face) << i;
        EXPECT_EQ(image.pixelColor(281 - i, 100), face) << i;
        EXPECT_EQ(image.pixelColor(100, 239 - i), face) << i;
    }
    EXPECT_EQ(image.pixelColor(4, 100), ToQColor(clBtnShadow));
    EXPECT_EQ(image.pixelColor(100, 4), ToQColor(clBtnShadow));
}

TEST_F(AboutFormTest, EnterAndEscapeCloseOtherKeysDoNot) {
    const struct {
        Qt::Key key;
        bool closes;
    } cases[] = {
        {Qt::Key_Return, true}, {Qt::Key_Enter, true},  {Qt::Key_Escape, true},
        {Qt::Key_A, false},     {Qt::Key_Space, false}, {Qt::Key_1, false},
    };
    for (const auto& c : cases) {
        const bool stillOpen =
            WhileModal(*Form, [&] { QTest::keyClick(Form->windowHandle(), c.key); });
        EXPECT_EQ(stillOpen, !c.closes) << "key " << c.key;
        // Closing only hides the box.
        EXPECT_FALSE(Form->isVisible());
    }
}

TEST_F(AboutFormTest, OkButtonAndCloseBoxEndTheModalShow) {
    auto* ok = Child<TBtnTransparent>(*Form, "OKButton");
    EXPECT_FALSE(WhileModal(*Form, [&] { QTest::mouseClick(ok, Qt::LeftButton); }));
    EXPECT_FALSE(WhileModal(*Form, [&] { Form->close(); }));
}

TEST_F(AboutFormTest, EachShowingOpensAtTheCursor) {
    const TPoint cursors[] = {{100, 120}, {300, 260}};
    for (const TPoint& cursor : cursors) {
        Cursor = cursor;
        WhileModal(*Form, [&] {
            EXPECT_EQ(Form->Left(), cursor.x);
            EXPECT_EQ(Form->Top(), cursor.y);
        });
    }
}

TEST_F(AboutFormTest, LinksGoToTheShell) {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    const std::string web = Child<QLabel>(*Form, "Contact1")->text().toStdString();
    const std::string email = Child<QLabel>(*Form, "Contact2")->text().toStdString();
    EXPECT_THAT(web, testing::StartsWith("http"));
    EXPECT_THAT(email, testing::HasSubstr("@"));

    QTest::mouseClick(Child(*Form, "Contact1"), Qt::LeftButton);
    QTest::mouseClick(Child(*Form, "Contact2"), Qt::LeftButton);
    QTest::mouseClick(Child(*Form, "DonateButton"), Qt::LeftButton);
    // Released away from the link: no request.
    QWidget* contact1 = Child(*Form, "Contact1");
    QTest::mousePress(contact1, Qt::LeftButton);
    QTest::mouseRelease(contact1, Qt::LeftButton, {}, QPoint(-5, -5));

    EXPECT_THAT(Opened, ElementsAre(web, "MailTo:" + email, web + "/?donate"));
    EXPECT_TRUE(Form->isVisible());
}

// Each showing starts with the box itself focused, so Enter closes it (above). Tab reaches
// the two links, Donate and OK in turn; Space or Enter opens the focused link or presses the
// focused button, and Escape still closes the box.
TEST_F(AboutFormTest, TabReachesLinksAndButtonsThatSpaceAndEnterActivate) {
    const std::string web = Child<QLabel>(*Form, "Contact1")->text().toStdString();
    const std::string email = Child<QLabel>(*Form, "Contact2")->text().toStdString();
    const Qt::Key tab = Qt::Key_Tab;
    const struct {
        std::vector<Qt::Key> keys;
        std::vector<std::string> opened;
        bool closes;
    } cases[] = {
        {{tab, Qt::Key_Return}, {web}, false},
        {{tab, tab, Qt::Key_Space}, {"MailTo:" + email}, false},
        {{tab, tab, tab, Qt::Key_Enter}, {web + "/?donate"}, false},
        {{tab, tab, tab, tab, Qt::Key_Space}, {}, true},
        {{tab, Qt::Key_Escape}, {}, true},
        {{tab, tab, Qt::Key_A}, {}, false},
    };
    for (const auto& c : cases) {
        Opened.clear();
        const bool stillOpen = WhileModal(*Form, [&] {
            for (Qt::Key key : c.keys)
                QTest::keyClick(Form->windowHandle(), key);
        });
        EXPECT_EQ(Opened, c.opened) << c.keys.size() << " keys";
        EXPECT_EQ(stillOpen, !c.closes) << c.keys.size() << " keys";
    }
}

// Assistive technology finds a dialog with two links and two push buttons that it can
// activate.
TEST_F(AboutFormTest, LinksAndButtonsHaveRolesNamesAndAPressAction) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Form.get())->role(), QAccessible::Dialog);
    const std::string web = Child<QLabel>(*Form, "Contact1")->text().toStdString();
    const struct {
        const char* name;
        QAccessible::Role role;
        std::string opens;
    } cases[] = {
        {"Contact1", QAccessible::Link, web},
        {"DonateButton", QAccessible::Button, web + "/?donate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened.clear();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Child(*Form, c.name));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), c.role);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(face->state().focusable);
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(Opened, std::vector<std::string>{c.opens});
    }
}

TEST_F(AboutFormTest, EveryTextFitsItsLabel) {
    WhileModal(*Form, [&] {
        for (QLabel* label : Form->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            const QFontMetrics metrics(label->font());
            const int flags = label->alignment() | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect needed = metrics.boundingRect(label->rect(), flags, label->text());
            EXPECT_LE(needed.width(), label->width()) << label->objectName().toStdString();
            EXPECT_LE(needed.height(), label->height()) << label->objectName().toStdString();
        }
        for (auto* button : Form->findChildren<TBtnTransparent*>()) {
            const QFontMetrics metrics(button->font());
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(button->Caption())),
                      button->width() - 2 * button->Bevel());
        }
        // For a look at the box: GYROVANT_SCREENSHOT=/tmp/about.png
        if (const char* path = std::getenv("GYROVANT_SCREENSHOT")) Form->grab().save(path);
    });
}

// Start-up switches, examined by the box at its creation. Each case runs this program again
// with the switches on its command line and the start-up flag preset through the
// environment; the child reports whether the box opened itself and the flag it left.
constexpr const char* ChildPresetVariable = "GYROVANT_ABOUT_CHILD_NOSPLASH";

// Every text of the box, as the accessibility tree reports it.
void CollectNames(QAccessibleInterface* face, QStringList& names) {
    if (face == nullptr) return;
    const QString name = face->text(QAccessible::Name);
    if (!name.isEmpty()) names << name;
    for (int i = 0; i < face->childCount(); ++i)
        CollectNames(face->child(i), names);
}

TEST_F(AboutFormTest, ScreenReadersGetEveryText) {
    WhileModal(*Form, [&] {
        QStringList names;
        CollectNames(QAccessible::queryAccessibleInterface(Form.get()), names);
        for (const char* name : {"ProductName", "Revision", "Contact1", "Contact2"}) {
            const QString text = Child<QLabel>(*Form, name)->text();
            EXPECT_TRUE(names.contains(text)) << text.toStdString();
        }
        EXPECT_TRUE(names.contains("Rev"));
        EXPECT_TRUE(names.filter("paid for entirely by donation").size() == 1);
        EXPECT_TRUE(names.contains("OK"));
        EXPECT_TRUE(names.contains("Donate"));
    });
}

TEST(AboutStartupChild, DISABLED_CreateBox) {
    const char* preset = std::getenv(ChildPresetVariable);
    if (preset == nullptr) GTEST_SKIP();
    NoSplash = std::string(preset) == "1";
    bool opened = false;
    {
        QObject watcher;
        QTimer::singleShot(0, &watcher, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == "AboutForm" && widget->isVisible()) {
                    opened = true;
                    widget->close();
                }
            }
        });
        TAboutForm form;
    }
    std::printf("about-startup: opened=%d nosplash=%d\n", opened ? 1 : 0, NoSplash ? 1 : 0);
    std::fflush(stdout);
}

TEST(AboutStartupTest, SwitchesKeepTheBoxFromOpening) {
    const struct {
        QStringList arguments;
        bool preset;
        bool opens;
        bool noSplashAfter;
    } cases[] = {
        // The main window has always set the flag first.
        {{}, true, false, true},
        {{"-NOSPLASH"}, true, false, true},
        {{"-noabout"}, true, false, true},
        // The switches alone, in any case and any place.
        {{"-NOSPLASH"}, false, false, true},
        {{"-noabout"}, false, false, true},
        {{"game.txt", "-NoSplash"}, false, false, true},
        {{"-NoAbout", "game.txt"}, false, false, true},
        // Without flag or switch the box opens as a splash.
        {{}, false, true, false},
        {{"nosplash", "-nosplashes", "--noabout"}, false, true, false},
    };
    for (const auto& c : cases) {
        const std::string label =
            c.arguments.join(' ').toStdString() + (c.preset ? " (flag set)" : " (flag clear)");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ChildPresetVariable, c.preset ? "1" : "0");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            QStringList{"--gtest_filter=AboutStartupChild.*", "--gtest_also_run_disabled_tests"} +
                c.arguments);
        ASSERT_TRUE(child.waitForFinished(120000)) << label;
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << label << "\n" << output.toStdString();
        const QRegularExpressionMatch report =
            QRegularExpression(R"(about-startup: opened=(\d) nosplash=(\d))").match(output);
        ASSERT_TRUE(report.hasMatch()) << label << "\n" << output.toStdString();
        EXPECT_EQ(report.captured(1) == "1", c.opens) << label;
        EXPECT_EQ(report.captured(2) == "1", c.noSplashAfter) << label;
    }
}

} // namespace
} // namespace gyrovant
