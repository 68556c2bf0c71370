#pragma once
// Letting waiting window events run: the application's events when the window system is up;
// nothing to do in a run without windows.
#include "core/ports.h"

namespace pemlyn {

class QtEventPump : public EventPump {
  public:
    void DoEvents() override;
};

}  // namespace pemlyn
