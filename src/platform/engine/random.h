// Random numbers. Rng is a small, fast generator with exact, platform-independent results, so a
// simulated run with a given seed repeats exactly. RandomService hands out the shared source and
// new generators, all derived from one seed.
#pragma once

#include <cstdint>

namespace eng {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint64_t next();
  // An integer from `min` up to but not including `max`; equal bounds (or max < min) give min.
  int range(int min, int max);
  // A float in [0, 1).
  float value();

 private:
  std::uint64_t s_[4];
};

class RandomService {
 public:
  explicit RandomService(std::uint64_t seed) : seed_(seed), shared_(mix(seed)), counter_(seed) {}
  // The one shared source of the game.
  Rng& shared() { return shared_; }
  // Reseeds the shared source from a millisecond tick count (mixed with the run's seed).
  void reseedFromTicks(std::uint64_t ms) {
    shared_.reseed(mix(seed_ ^ (ms * 0x9E3779B97F4A7C15ull)));
  }
  // A new generator with a seed of its own, as if seeded by the system.
  Rng generator() { return Rng(mix(++counter_ * 0xD1B54A32D192ED03ull)); }

  static std::uint64_t mix(std::uint64_t x);

 private:
  std::uint64_t seed_;
  Rng shared_;
  std::uint64_t counter_;
};

}  // namespace eng
