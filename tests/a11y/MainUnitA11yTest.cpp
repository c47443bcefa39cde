// The wheel's announcements as assistive technology receives them. Runs with a live
// accessibility bus (scripts/a11y-bus.sh): only an active bridge delivers accessibility events.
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
        Form->Timer->stop(); // ticks are driven by hand
        Form->Model().Settings.Friction = 98;
        Form->show();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    void TearDown() override { Form.reset(); }

    // Types the key; on a real display it arrives through the event loop.
    void Press(char key) {
        QTest::keyClick(Form.get(), key);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Form->Model().Spinning; }, 5000));
    }

    // Spins to the sector of the key and ticks until the wheel rests.
    void SpinTo(char key) {
        Press(key);
        for (int tick = 0; tick < 100 && Form->Model().Spinning; ++tick)
            Form->TimerTimer();
        ASSERT_FALSE(Form->Model().Spinning);
    }

    std::unique_ptr<TMainForm> Form;
    TScopedHooks ResetHooks;
};

// Accessibility events about one object, with its description at that moment.
struct TEventLog {
    struct TEntry {
        QAccessible::Event Type;
        QString Description;
    };
    static inline std::vector<TEntry> Entries;
    static inline QObject* Watched = nullptr;
    static inline QAccessible::UpdateHandler Previous = nullptr;
    static void Handler(QAccessibleEvent* event) {
        if (event->object() == Watched)
            Entries.push_back(
                {event->type(), event->accessibleInterface()->text(QAccessible::Description)});
        if (Previous != nullptr) Previous(event);
    }
    explicit TEventLog(QObject* watched) {
        Entries.clear();
        Watched = watched;
        Previous = QAccessible::installUpdateHandler(&Handler);
    }
    ~TEventLog() { QAccessible::installUpdateHandler(Previous); }
    std::vector<QString> Of(QAccessible::Event type) const {
        std::vector<QString> result;
        for (const TEntry& entry : Entries)
            if (entry.Type == type) result.push_back(entry.Description);
        return result;
    }
};

TEST_F(MainFormA11yTest, WinnerIsAnnouncedOnceWhenTheWheelComesToRest) {
    TEventLog log(Form.get());
    Press('g'); // the sector labelled 7
    for (int tick = 0; tick < 100 && Form->Model().Spinning; ++tick) {
        EXPECT_TRUE(log.Of(QAccessible::Alert).empty()) << "announced before the wheel rested";
        Form->TimerTimer();
    }
    ASSERT_FALSE(Form->Model().Spinning);
    // The wheel creeps on at rest: no repeats.
    for (int tick = 0; tick < 20; ++tick)
        Form->TimerTimer();
    EXPECT_EQ(log.Of(QAccessible::Alert), std::vector<QString>{"Winner: 7"});
    EXPECT_EQ(log.Of(QAccessible::DescriptionChanged),
              (std::vector<QString>{"Spinning", "Winner: 7"}));
}

// Receives AT-SPI signals on the accessibility bus, as a screen reader does.
class TBusListener : public QObject {
    Q_OBJECT
public:
    std::vector<QDBusMessage> Messages;
public slots:
    void Received(const QDBusMessage& message) { Messages.push_back(message); }
};

TEST_F(MainFormA11yTest, TheWinnerReachesTheAccessibilityBus) {
    const QDBusReply<QString> address =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), "screen-reader");
    ASSERT_TRUE(bus.isConnected());

    TBusListener listener;
    ASSERT_TRUE(bus.connect(QString(), QString(), "org.a11y.atspi.Event.Object", "PropertyChange",
                            &listener, SLOT(Received(QDBusMessage))));
    // The bridge sends only the events some client has asked the registry for.
    const QDBusMessage registered = bus.call(
        QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                       "org.a11y.atspi.Registry", "RegisterEvent")
        << QString("object:property-change:accessible-description") << QStringList() << QString());
    ASSERT_NE(registered.type(), QDBusMessage::ErrorMessage)
        << registered.errorMessage().toStdString();
    QTest::qWait(500); // the bridge hears of the new listener

    SpinTo('g');
    QDBusMessage change;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QDBusMessage& message : listener.Messages)
                if (message.arguments().value(0).toString() == "accessible-description")
                    change = message;
            return change.type() == QDBusMessage::SignalMessage;
        },
        5000))
        << "no description change on the bus";

    // Read the text back over the bus from the object that sent the change. The answer
    // comes from this process, so the call must not block its event loop.
    QDBusPendingReply<QDBusVariant> description =
        bus.asyncCall(QDBusMessage::createMethodCall(change.service(), change.path(),
                                                     "org.freedesktop.DBus.Properties", "Get")
                      << QString("org.a11y.atspi.Accessible") << QString("Description"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return description.isFinished(); }, 5000));
    ASSERT_TRUE(description.isValid()) << description.error().message().toStdString();
    EXPECT_EQ(description.value().variant().toString(), "Winner: 7");

    QDBusPendingReply<QDBusVariant> name =
        bus.asyncCall(QDBusMessage::createMethodCall(change.service(), change.path(),
                                                     "org.freedesktop.DBus.Properties", "Get")
                      << QString("org.a11y.atspi.Accessible") << QString("Name"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return name.isFinished(); }, 5000));
    EXPECT_EQ(name.value().variant().toString(), "Wheel, 12 sectors, numbers");
}

} // namespace
} // namespace gyrovant

#include "MainUnitA11yTest.moc"
