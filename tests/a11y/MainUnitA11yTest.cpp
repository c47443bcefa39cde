// The wheel's announcements as assistive technology receives them. Runs with a live
// accessibility bus (scripts/a11y-bus.sh): only an active bridge sends anything there.
#include "game/MainUnit.h"

#include "platform/Services.h"
#include "tests/support/TestServices.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace gyrovant {
namespace {

class MainFormA11yTest : public ::testing::Test {
protected:
    void SetUp() override {
        Hooks().PlaySound = [](const std::string&) {};
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
            << "the accessibility bridge did not come up";
        Form = std::make_unique<TMainForm>();
        Form->Timer->SetEnabled(false); // ticks are driven by hand
        Form->Model().Settings.Friction = 98;
        Form->show();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    void TearDown() override { Form.reset(); }

    // Types the key; on a real display it arrives through the event loop.
    void Press(char key) {
        QTest::keyClick(Form.get(), key);
        // The key wakes the timer, whenever it arrives; its own ticks would race the
        // hand-driven ones.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Form->Model().Spinning; }, 5000));
        Form->Timer->SetEnabled(false);
    }

    std::unique_ptr<TMainForm> Form;
    TScopedHooks ResetHooks;
};

// Receives AT-SPI signals on the accessibility bus, as a screen reader does.
class TBusListener : public QObject {
    Q_OBJECT
public:
    std::vector<QDBusMessage> Messages;
public slots:
    void Received(const QDBusMessage& message) { Messages.push_back(message); }
};

// What the game tells the accessibility bus about the winner is what Orca speaks: a change
// of the description that carries its new text (the text, not a reference to the object), or
// an announcement where Qt has them. It comes once, when the wheel rests.
TEST_F(MainFormA11yTest, TheWinnerReachesTheAccessibilityBusOnceWithItsText) {
    const QDBusReply<QString> address =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), "screen-reader");
    ASSERT_TRUE(bus.isConnected());

    TBusListener listener;
    for (const char* member : {"PropertyChange", "Announcement"}) {
        ASSERT_TRUE(bus.connect(QString(), QString(), "org.a11y.atspi.Event.Object", member,
                                &listener, SLOT(Received(QDBusMessage))));
    }
    // The bridge sends only the events some client has asked the registry for.
    for (const char* event :
         {"object:property-change:accessible-description", "object:announcement"}) {
        const QDBusMessage registered = bus.call(
            QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                           "org.a11y.atspi.Registry", "RegisterEvent")
            << QString(event) << QStringList() << QString());
        ASSERT_NE(registered.type(), QDBusMessage::ErrorMessage)
            << registered.errorMessage().toStdString();
    }
    QTest::qWait(500); // the bridge hears of the new listeners

    // The text each winner signal carries.
    auto winnerTexts = [&] {
        std::vector<QString> texts;
        for (const QDBusMessage& message : listener.Messages) {
            const QList<QVariant> arguments = message.arguments();
            if (message.member() == "PropertyChange" &&
                arguments.value(0).toString() != "accessible-description") {
                continue;
            }
            texts.push_back(qvariant_cast<QDBusVariant>(arguments.value(3)).variant().toString());
        }
        return texts;
    };

    Press('g'); // the sector labelled 7
    for (int tick = 0; tick < 100 && Form->Model().Spinning; ++tick) {
        QTest::qWait(10);
        const std::vector<QString> early = winnerTexts();
        ASSERT_TRUE(early.empty())
            << "told before the wheel rested: " << early.front().toStdString();
        Form->TimerTimer();
    }
    ASSERT_FALSE(Form->Model().Spinning);
    // The wheel creeps on at rest: no repeats.
    for (int tick = 0; tick < 20; ++tick)
        Form->TimerTimer();
    QDBusMessage change;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !winnerTexts().empty(); }, 5000))
        << "no winner on the bus";
    QTest::qWait(300);
    EXPECT_EQ(winnerTexts(), std::vector<QString>{"Winner: 7"});
    for (const QDBusMessage& message : listener.Messages)
        change = message;

    // Read back over the bus from the object that sent it. The answer comes from this
    // process, so the call must not block its event loop.
    auto property = [&](const char* name) {
        QDBusPendingReply<QDBusVariant> reply =
            bus.asyncCall(QDBusMessage::createMethodCall(change.service(), change.path(),
                                                         "org.freedesktop.DBus.Properties", "Get")
                          << QString("org.a11y.atspi.Accessible") << QString(name));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply.isFinished(); }, 5000));
        EXPECT_TRUE(reply.isValid()) << reply.error().message().toStdString();
        return reply.value().variant().toString();
    };
    EXPECT_EQ(property("Description"), "Winner: 7");
    EXPECT_EQ(property("Name"), "Wheel, 12 sectors, numbers");
}

} // namespace
} // namespace gyrovant

#include "MainUnitA11yTest.moc"
