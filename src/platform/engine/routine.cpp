#include "platform/engine/routine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <exception>

namespace eng {

void Routine::promise_type::unhandled_exception() noexcept {
  std::fputs("fatal: a timed routine threw an exception; game code must not throw\n", stderr);
  std::terminate();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Routine::promise_type::Wait::Time;
  p.target = p.runner->now_ + toMicros(seconds);
  p.runner->beginWait(h);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Routine::promise_type::Wait::Frame;
  p.frameSeen = p.runner->currentFrame();
  p.runner->beginWait(h);
}

bool WaitFor::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  // A stopped routine ends at this co_await even if there is nothing left to wait for.
  if (p.stopped) return true;
  if (!p.runner->running(other)) return false;
  p.wait = Routine::promise_type::Wait::Other;
  p.other = other;
  p.runner->beginWait(h);
  return true;
}

Routines::~Routines() {
  // Locals of the routines are destroyed here and may still call back (stop, start): take the
  // list first, so that they find nothing left to touch.
  const std::vector<Handle> all = std::move(live_);
  live_.clear();
  for (Handle h : all) h.destroy();
}

void Routines::beginWait(Handle h) {
  h.promise().waitSeq = nextSeq_++;
}

RoutineId Routines::start(const void* owner, Routine r, std::string_view name, bool byName) {
  Handle h = r.release();
  assert(h && "Routines::start needs a routine that has not been started yet");
  auto& p = h.promise();
  p.runner = this;
  p.owner = owner;
  p.name = std::string(name);
  p.byName = byName;
  p.id = RoutineId{nextId_++};
  live_.push_back(h);
  const RoutineId id = p.id;
  step(h);
  return id;
}

Routines::Handle Routines::find(RoutineId id) const {
  for (Handle h : live_)
    if (h.promise().id == id) return h;
  return nullptr;
}

bool Routines::running(RoutineId id) const {
  Handle h = find(id);
  return h && !h.promise().stopped;
}

void Routines::step(Handle h) {
  auto& p = h.promise();
  p.wait = Routine::promise_type::Wait::None;
  ++p.running;
  h.resume();
  --p.running;
  if (h.done() || p.stopped) finish(h);
}

void Routines::finish(Handle h) {
  auto it = std::find(live_.begin(), live_.end(), h);
  if (it == live_.end()) return;
  live_.erase(it);
  h.destroy();
}

void Routines::markStopped(Handle h) {
  auto& p = h.promise();
  p.stopped = true;
  p.wait = Routine::promise_type::Wait::None;
  // A routine whose step is executing ends when that step reaches its next co_await.
  if (p.running == 0) finish(h);
}

void Routines::stop(const void* owner, std::string_view name) {
  for (std::size_t i = live_.size(); i-- > 0;) {
    if (i >= live_.size()) continue;
    auto& p = live_[i].promise();
    if (p.owner == owner && p.byName && !p.stopped && p.name == name) markStopped(live_[i]);
  }
}

void Routines::stopAll(const void* owner) {
  for (std::size_t i = live_.size(); i-- > 0;) {
    if (i >= live_.size()) continue;
    auto& p = live_[i].promise();
    if (p.owner == owner && !p.stopped) markStopped(live_[i]);
  }
}

std::vector<std::string> Routines::names(const void* owner) const {
  std::vector<std::string> out;
  for (Handle h : live_)
    if (h.promise().owner == owner && !h.promise().stopped) out.push_back(h.promise().name);
  return out;
}

void Routines::resumeDue(std::uint64_t frameIndex) {
  frame_ = frameIndex;
  const std::uint64_t seqLimit = nextSeq_;
  using Wait = Routine::promise_type::Wait;
  auto isDue = [&](const Routine::promise_type& p) {
    if (p.stopped || p.running || p.waitSeq >= seqLimit) return false;
    switch (p.wait) {
      case Wait::Time:
        return p.target <= now_;
      case Wait::Frame:
        return p.frameSeen < frame_;
      case Wait::Other:
        return !running(p.other);
      case Wait::None:
        return false;
    }
    return false;
  };
  due_.clear();
  for (Handle h : live_)
    if (isDue(h.promise())) due_.push_back(h.promise().id);
  std::sort(due_.begin(), due_.end(), [&](RoutineId a, RoutineId b) {
    return find(a).promise().waitSeq < find(b).promise().waitSeq;
  });
  for (std::size_t i = 0; i < due_.size(); ++i) {
    Handle h = find(due_[i]);
    if (!h || !isDue(h.promise())) continue;
    step(h);
    // A step may end routines (its own, or others it stops): those waiting on them go on in this
    // same phase, after the ones already due, in the order they began waiting.
    const std::size_t first = due_.size();
    for (Handle w : live_) {
      const auto& wp = w.promise();
      if (wp.wait == Wait::Other && isDue(wp) &&
          std::find(due_.begin() + static_cast<std::ptrdiff_t>(i) + 1, due_.end(), wp.id) ==
              due_.end())
        due_.push_back(wp.id);
    }
    std::sort(due_.begin() + static_cast<std::ptrdiff_t>(first), due_.end(),
              [&](RoutineId a, RoutineId b) {
                return find(a).promise().waitSeq < find(b).promise().waitSeq;
              });
  }
}

}  // namespace eng
