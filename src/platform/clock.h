#pragma once
// The computer's clock.
#include "core/ports.h"

namespace pemlyn {

// The computer's clock, local time.
class SystemClock : public Clock {
  public:
    QDate today() const override;
    QDateTime now() const override;
};

}  // namespace pemlyn
