/*
 * A SplitMix64 generator for the tag picker. Its state is seeded from the clock mixed with a salt
 * drawn once per object from std::random_device. Randomize reseeds it and Rnd draws from it.
 */
#include "platform/random.h"

#include <chrono>
#include <random>

namespace pemlyn {

namespace {

int64_t systemNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// SplitMix64's finaliser: spreads every input bit over the whole word.
uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

uint64_t freshSalt() {
    std::random_device device;
    // Two draws are joined into one 64-bit salt.
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

SystemRandom::SystemRandom() : SystemRandom(systemNanoseconds) {}

SystemRandom::SystemRandom(Ticks ticks) : ticks_(std::move(ticks)), salt_(freshSalt()) {
    state_ = mix(salt_ ^ static_cast<uint64_t>(ticks_()));
}

void SystemRandom::Randomize() {
    ++reseeds_;
    // Each reseed adds one more kGolden to the salt before mixing, so two reseeds at the same tick
    // still differ.
    state_ = mix(static_cast<uint64_t>(ticks_()) ^ mix(salt_ + reseeds_ * kGolden));
}

uint64_t SystemRandom::next() {
    // SplitMix64.
    state_ += kGolden;
    return mix(state_);
}

double SystemRandom::Rnd() {
    // The top 53 bits times 2^-53 give at most (2^53−1)/2^53, which is below 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

}  // namespace pemlyn
