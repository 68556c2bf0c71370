#pragma once
// The signals a session sends when it ends (SIGTERM, SIGHUP, SIGINT): while one of these objects
// lives, such a signal runs a handler from the event loop instead of ending the process where it
// stands, so that what the run holds can be kept first.
#include <functional>
#include <memory>

namespace pemlyn {

class EndOnSignals {
  public:
    // `end` runs once, from the event loop (a modal box's loop too), for the first such signal.
    explicit EndOnSignals(std::function<void()> end);
    ~EndOnSignals();  // the signals end the process again
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pemlyn
