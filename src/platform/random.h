#pragma once
// The real random source of the tag picker.
#include "core/ports.h"

#include <cstdint>
#include <functional>

namespace pemlyn {

class SystemRandom : public RandomSource {
  public:
    // Nanoseconds of the system clock; tests may freeze it.
    using Ticks = std::function<int64_t()>;
    SystemRandom();
    explicit SystemRandom(Ticks ticks);

    // Reseeds from the clock. The clock is mixed with a count of reseeds and a per-run salt, so that
    // reseeds within one clock tick (or with the clock standing still) still give new draws.
    void Randomize() override;
    // Uniform in [0, 1), 53 random bits.
    double Rnd() override;

  private:
    uint64_t next();
    Ticks ticks_;
    uint64_t salt_;
    uint64_t reseeds_ = 0;
    uint64_t state_;
};

}  // namespace pemlyn
