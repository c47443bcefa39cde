#pragma once
// A timer on the event loop: OnTimer runs every Interval milliseconds while Enabled. Writing a
// property takes effect at once; a new interval counts from the write.

#include <QObject>
#include <QTimer>

#include <functional>

namespace gyrovant {

class TTimer : public QObject {
public:
    // Disabled, with an interval of 1000 ms; goes with its owner.
    explicit TTimer(QObject* owner = nullptr);

    int Interval() const { return FTimer.interval(); }
    void SetInterval(int milliseconds);
    bool Enabled() const { return FTimer.isActive(); }
    void SetEnabled(bool enabled);

    std::function<void()> OnTimer;

private:
    QTimer FTimer;
};

} // namespace gyrovant
