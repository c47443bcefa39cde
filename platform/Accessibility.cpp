/*
 * Feeds Qt's accessibility layer in two ways: a factory supplies interfaces for forms and plain
 * frames, and an update handler rewrites events raised by the inner widgets of composite controls.
 * A part carries a guarded pointer to its owner in a dynamic property. For each event the handler
 * looks that pointer up, then passes on the event itself, a copy aimed at the owner, or nothing.
 * Whatever handler was there before stays in use behind this one. The install functions may be
 * called in either order and repeatedly.
 */
#include "platform/Accessibility.h"

#include "platform/Form.h"

#include <QAccessibleWidget>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace gyrovant {

namespace {

// PresentAsPartOf writes the property under this key and AccessibleOwner reads it back, so both
// must go through this constant.
const char* const OwnerProperty = "gyrovantAccessibleOwner";

// A form is the main window or a dialog; a dialog shown modally says so, and the active
// window says it is active, which screen readers wait for before they speak of its contents.
class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(TForm* form) : QAccessibleWidget(form) {}

    QAccessible::Role role() const override {
        return Form()->IsDialog ? QAccessible::Dialog : QAccessible::Window;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const TForm* form = Form();
        // isModal tells how the form would be shown, even while it is hidden, so visibility is
        // checked too.
        state.modal = form->isVisible() && form->isModal();
        state.active = form->isActiveWindow();
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        const QString own = Form()->AccessibleText(kind);
        // A null string means the form has no text of its own and Qt's answer is used; an empty
        // but non-null one counts as an answer and is passed on.
        return own.isNull() ? QAccessibleWidget::text(kind) : own;
    }

private:
    // The cast is unchecked and relies on the constructor accepting nothing but a TForm.
    TForm* Form() const { return static_cast<TForm*>(widget()); }
};

// Qt asks with the object's own class name first and then with those of its base classes. The form
// test ignores the name, so a class derived from TForm is matched at the first call. Null leaves
// the object to the other factories and Qt's defaults.
QAccessibleInterface* FormFactory(const QString& className, QObject* object) {
    if (auto* form = qobject_cast<TForm*>(object)) return new TFormAccessible(form);
    // Only a frame of the plain class: labels and other frames keep their own interfaces.
    if (className == QLatin1String("QFrame") && object->metaObject() == &QFrame::staticMetaObject) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    }
    return nullptr;
}

// The same event, told of another object; null for events that have no meaning there.
std::unique_ptr<QAccessibleEvent> Retarget(QAccessibleEvent* event, QWidget* owner) {
    // The type decides which event class the cast may assume. Each kind is rebuilt as its own
    // class, because a plain QAccessibleEvent would lose the positions and text.
    switch (event->type()) {
    case QAccessible::Focus:
        return std::make_unique<QAccessibleEvent>(owner, QAccessible::Focus);
    case QAccessible::StateChanged:
        // These flags say which states changed, not their new values; a reader gets the values
        // from the owner's interface.
        return std::make_unique<QAccessibleStateChangeEvent>(
            owner, static_cast<QAccessibleStateChangeEvent*>(event)->changedStates());
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        auto moved = std::make_unique<QAccessibleTextInsertEvent>(owner, inserted->changePosition(),
                                                                  inserted->textInserted());
        // The constructor assumes the cursor ends up after the new text: "ab" inserted at 3 would
        // put it at 5. The real position is copied over that guess, as in the cases below.
        moved->setCursorPosition(inserted->cursorPosition());
        return moved;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        auto moved = std::make_unique<QAccessibleTextRemoveEvent>(owner, removed->changePosition(),
                                                                  removed->textRemoved());
        moved->setCursorPosition(removed->cursorPosition());
        return moved;
    }
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        auto moved = std::make_unique<QAccessibleTextUpdateEvent>(
            owner, updated->changePosition(), updated->textRemoved(), updated->textInserted());
        moved->setCursorPosition(updated->cursorPosition());
        return moved;
    }
    case QAccessible::TextCaretMoved:
        return std::make_unique<QAccessibleTextCursorEvent>(
            owner, static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
    case QAccessible::TextSelectionChanged: {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        auto moved = std::make_unique<QAccessibleTextSelectionEvent>(
            owner, selection->selectionStart(), selection->selectionEnd());
        // A selection made backwards from 5 to 2 has its cursor at 2, while the constructor would
        // assume the end, 5.
        moved->setCursorPosition(selection->cursorPosition());
        return moved;
    }
    default:
        return nullptr;
    }
}

// Stays null when no handler was installed before ours, which Deliver takes as the sign to use the
// platform's bridge.
QAccessible::UpdateHandler PreviousHandler = nullptr;

void Deliver(QAccessibleEvent* event) {
    if (PreviousHandler != nullptr) {
        PreviousHandler(event);
        return;
    }
    // Nobody before us: the platform's bridge, which runs when no handler is installed.
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    // With PartsHandler still installed this call would come straight back to it and recurse
    // without end.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

// An event with no object, or from a part whose owner has been destroyed, has no owner and goes on
// unchanged. Only one step is taken: an owner that is itself a part is not followed further.
void PartsHandler(QAccessibleEvent* event) {
    QWidget* owner = AccessibleOwner(event->object());
    if (owner == nullptr) {
        Deliver(event);
        return;
    }
    if (const std::unique_ptr<QAccessibleEvent> moved = Retarget(event, owner)) {
        Deliver(moved.get());
    }
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt's bridge sends a changed description with a reference to the object where AT-SPI wants
// the new text, and Orca fails on it. The change goes out as AT-SPI defines it, over the
// connection the bridge opened (so it comes from this application) and under the path the
// bridge gives the object.
void SendDescriptionChange(QWidget* source, const QString& text) {
    if (!QAccessible::isActive()) return;
    // This constructor opens nothing; it only looks up a connection of that name, and the check
    // below ends the call if the bridge has none.
    const QDBusConnection bus(QStringLiteral("a11y"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(source);
    if (!bus.isConnected() || face == nullptr) return;
    const QString prefix = QStringLiteral("/org/a11y/atspi/accessible/");
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(prefix + QStringLiteral("root"));
    application.endStructure();
    QDBusMessage change = QDBusMessage::createSignal(
        prefix + QString::number(QAccessible::uniqueId(face)),
        QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    // The order is fixed by the AT-SPI event signature: property name, two integers, the value
    // wrapped as a variant, then the application as a pair of bus name and root path.
    change << QStringLiteral("accessible-description") << 0 << 0
           << QVariant::fromValue(QDBusVariant(text)) << QVariant::fromValue(application);
    bus.send(change);
}
#endif

// The flag matters for more than speed: a second installation would return PartsHandler as the
// previous handler, and Deliver would then call it for ever.
void InstallPartsHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    PreviousHandler = QAccessible::installUpdateHandler(&PartsHandler);
}

} // namespace

void InstallFormAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&FormFactory);
    InstallPartsHandler();
}

void PresentAsPartOf(QWidget* part, QWidget* owner) {
    InstallPartsHandler();
    // QPointer turns null when the owner is destroyed, so the part never holds a dangling pointer.
    // A second call replaces the owner.
    part->setProperty(OwnerProperty, QVariant::fromValue(QPointer<QWidget>(owner)));
}

QWidget* AccessibleOwner(const QObject* part) {
    if (part == nullptr) return nullptr;
    const QVariant owner = part->property(OwnerProperty);
    // Null covers both a widget never marked as a part and one whose owner is gone.
    return owner.isValid() ? owner.value<QPointer<QWidget>>().data() : nullptr;
}

// Give it a widget that is not a part: the announcement passes through PartsHandler, and Retarget
// has no case for that type.
void Announce(QWidget* source, const QString& message) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(source, message);
    QAccessible::updateAccessibility(&announcement);
#else
    SendDescriptionChange(source, message);
#endif
}

bool IsActivationKey(const QKeyEvent* event) {
    const bool key = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                     event->key() == Qt::Key_Enter;
    // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out before the
    // test for no modifiers; Ctrl+Return still leaves a bit and fails. Refusing repeats keeps a
    // held key from activating again and again.
    return key && !event->isAutoRepeat() &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace gyrovant
