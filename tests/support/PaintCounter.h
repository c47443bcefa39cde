#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <functional>

namespace gyrovant {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return QObject::eventFilter(watched, event);
    }
};

// A widget shown at its place in a window of its own, with its paints counted.
template <typename TWidget> class TShownWidget {
public:
    TShownWidget(QSize windowSize, const QRect& geometry) : Widget(new TWidget(&FWindow)) {
        FWindow.resize(windowSize);
        Widget->setGeometry(geometry);
        FWindow.show();
    }

    bool WaitExposed() {
        if (!QTest::qWaitForWindowExposed(&FWindow)) return false;
        Widget->installEventFilter(&FCounter);
        return true;
    }

    // The paints that act() causes, once the events already pending are done.
    int PaintsDuring(const std::function<void()>& act) {
        QApplication::processEvents();
        FCounter.Count = 0;
        act();
        QApplication::processEvents();
        return FCounter.Count;
    }

private:
    QWidget FWindow;
    PaintCounter FCounter;

public:
    TWidget* const Widget;
};

} // namespace gyrovant
