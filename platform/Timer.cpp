/*
 * Wraps a QTimer whose timeout calls OnTimer when one is set; switching on a running timer is
 * ignored, so its countdown goes on undisturbed.
 */
#include "platform/Timer.h"

namespace gyrovant {

TTimer::TTimer(QObject* owner) : QObject(owner) {
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        if (OnTimer) OnTimer();
    });
}

void TTimer::SetInterval(int milliseconds) {
    FTimer.setInterval(milliseconds);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == Enabled()) return;
    if (enabled)
        FTimer.start();
    else
        FTimer.stop();
}

} // namespace gyrovant
