// A single-producer single-consumer ring of fixed capacity. Neither side ever blocks or
// allocates: the audio callback reads commands from it and hands spent clips back through
// another one.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace eng::sdl {

template <class T, std::size_t N>
class SpscQueue {
  static_assert((N & (N - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer side. False when the ring is full (the value is left untouched).
  bool push(T&& v) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == N) return false;
    slots_[head & (N - 1)] = std::move(v);
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // Producer side: how many pushes will succeed for certain.
  std::size_t room() const {
    return N - (head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire));
  }
  // Consumer side.
  std::optional<T> pop() {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return std::nullopt;
    std::optional<T> v(std::move(slots_[tail & (N - 1)]));
    slots_[tail & (N - 1)] = T{};
    tail_.store(tail + 1, std::memory_order_release);
    return v;
  }

 private:
  std::array<T, N> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace eng::sdl
