#pragma once
// What assistive technology is told about the program's windows and the controls built from
// several widgets: the kind of each window, and a single accessible object for a composite
// control whose inner widgets would otherwise show up as unnamed parts.

#include <QAccessible>
#include <QString>

class QKeyEvent;
class QObject;
class QWidget;

namespace gyrovant {

// Installs the accessibility factory for forms and plain frames; later calls do nothing.
// A plain frame is a container here, so it is presented as a panel rather than a border.
void InstallFormAccessibility();

// Has assistive technology see each widget of type TWidget as a TAccessible made from it;
// the first call installs the factory, later calls do nothing.
template <class TWidget, class TAccessible> void PresentWidgetsAs() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* widget = dynamic_cast<TWidget*>(object);
            return widget != nullptr ? new TAccessible(widget) : nullptr;
        });
        return true;
    }();
    (void)installed;
}

// Presents every accessibility event of `part` (focus, text, state) as an event of `owner`,
// and drops the rest; the owner's accessible object stands for the part, which stays out of
// the accessible tree.
void PresentAsPartOf(QWidget* part, QWidget* owner);
// The owner given to PresentAsPartOf, or null.
QWidget* AccessibleOwner(const QObject* part);

// Has screen readers speak a message about something that changed on its own, such as the
// outcome of a game: a polite announcement from `source` where Qt has announcements (6.8
// on), else a change of the accessible description of `source`, which must then read the
// message; screen readers speak a description change of the object that has the focus.
void Announce(QWidget* source, const QString& message);

// Whether a key press activates the focused button or link: Space, Enter or Return, with no
// modifier (the keypad's Enter counts) and not repeated.
bool IsActivationKey(const QKeyEvent* event);

} // namespace gyrovant
