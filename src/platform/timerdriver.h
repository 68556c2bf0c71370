#pragma once
// Runs a form's timer on the application's event loop: onTimer every interval while the timer is
// enabled with an interval above 0. Enabling it or changing the interval starts the count anew. A
// tick that comes while the previous one still runs (inside a modal box) is dropped.
#include "forms/controls.h"

#include <QObject>
#include <QPointer>

class QTimer;

namespace pemlyn {

class QtTimerDriver : public QObject {
  public:
    explicit QtTimerDriver(TimerState& state, QObject* parent = nullptr);
    // The running timer, for tests that look at its interval.
    const QTimer& timer() const { return *timer_; }

  private:
    void sync();
    void fire();

    QTimer* timer_;
    QPointer<TimerState> state_;
    bool on_ = false;
    int interval_ = -1;
    bool busy_ = false;
};

}  // namespace pemlyn
