#pragma once
// Replaces an edit box's text by typing, as a user would: focus, select all, delete, type.

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace gyrovant {

inline void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace gyrovant
