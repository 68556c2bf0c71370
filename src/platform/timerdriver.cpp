/*
 * Keeps a QTimer in step with a TimerState: sync, run at construction and on each changed signal,
 * restarts or stops it only when the on state or interval differs from what it last applied; fire
 * passes timeouts to tick.
 */
#include "platform/timerdriver.h"

#include <QTimer>

namespace pemlyn {

QtTimerDriver::QtTimerDriver(TimerState& state, QObject* parent)
    : QObject(parent), timer_(new QTimer(this)), state_(&state) {
    timer_->setObjectName(state.name());
    connect(&state, &ControlState::changed, this, &QtTimerDriver::sync);
    connect(timer_, &QTimer::timeout, this, &QtTimerDriver::fire);
    sync();
}

void QtTimerDriver::sync() {
    if (!state_) {
        timer_->stop();
        return;
    }
    const bool on = state_->enabled() && state_->interval() > 0;
    if (on != on_ || state_->interval() != interval_) {
        on_ = on;
        interval_ = state_->interval();
        if (on) {
            timer_->start(interval_);
        } else {
            timer_->stop();
        }
    }
}

void QtTimerDriver::fire() {
    if (busy_ || !state_) {
        return;
    }
    // tick may destroy this driver, so busy_ is touched again only if the guard shows it survived.
    QPointer<QtTimerDriver> self(this);
    busy_ = true;
    state_->tick();
    if (self) {
        busy_ = false;
    }
}

}  // namespace pemlyn
