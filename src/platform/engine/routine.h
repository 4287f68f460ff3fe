// Timed routines: straight-line game code on C++20 coroutines.
//
// clang-format off
//   eng::Routine buildPage(int page) {
//     ...
//     co_await eng::WaitSeconds(0.07);  // resumes on the first frame whose clock reached it
//     co_await eng::NextFrame();        // resumes on the next frame
//     co_await eng::WaitFor(other);     // resumes when routine `other` has ended
//   }
// clang-format on
//
// Promises:
// - Starting a routine runs its first step inside the starting call.
// - Due routines resume in the routine phase of a frame, in the order in which they began waiting.
//   A routine that begins a wait during that phase is looked at again on the next frame at the
//   earliest, so a zero wait never loops within one frame.
// - A routine waiting for another resumes in the same phase in which the other one ends (or at
//   once, without suspending, if it has already ended). A routine that is stopped also counts as
//   ended for those waiting on it. One that ends outside a routine phase (stopped by a tap, say)
//   lets its waiters go on in the next routine phase.
// - Stopping a routine ends it: no further step runs and its coroutine frame (with its locals) is
//   destroyed. A routine that stops itself finishes the step it is in, up to its next co_await.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/coroutine.h"
#include "platform/engine/types.h"

namespace eng {

class Routines;

// Identifies one started routine; stays valid (and reports "not running") after it ended.
struct RoutineId {
  std::uint64_t value = 0;
  friend bool operator==(RoutineId, RoutineId) = default;
};

// The return type of every timed routine. Move-only; hand it to Routines::start to run it.
class [[nodiscard("a Routine does nothing until it is handed to Routines::start")]] Routine {
 public:
  struct promise_type {
    enum class Wait { None, Time, Frame, Other };
    Routines* runner = nullptr;
    const void* owner = nullptr;
    std::string name;
    bool byName = false;
    RoutineId id;
    Wait wait = Wait::None;
    Micros target = 0;            // Wait::Time: clock value to reach
    std::uint64_t frameSeen = 0;  // Wait::Frame: frame index when the wait began
    RoutineId other;              // Wait::Other: the routine waited for
    std::uint64_t waitSeq = 0;    // order in which waits began
    bool stopped = false;
    int running = 0;  // > 0 while one of its steps executes

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine && o) noexcept : h_(o.h_) {
    o.h_ = nullptr;
  }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

 private:
  friend class Routines;
  explicit Routine(Handle h) : h_(h) {}
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }
  Handle h_;
};

// Awaitable: wait a number of seconds of game time.
struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Awaitable: wait until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Awaitable: wait until another routine has ended.
struct WaitFor {
  RoutineId other;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const noexcept;  // false: already ended, go on at once
  void await_resume() const noexcept {}
};

// Runs every timed routine of the scene. One instance per engine.
class Routines {
 public:
  // `now` is read whenever a wait begins or is checked; it is the engine's game clock. `frame`,
  // when given, is the index of the frame being run (the clock's frame counter): a one-frame wait
  // begun during frame N, in any phase, then resumes in frame N+1. Without it the index of the
  // last routine phase is used.
  explicit Routines(const Micros& now, const std::uint64_t* frame = nullptr)
      : now_(now), clockFrame_(frame) {}
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  /* STARTING */
  // Starts `r` for `owner` and runs its first step before returning. `name` is what it reports
  // itself as; with `byName` true it can also be stopped by that name.
  RoutineId start(const void* owner, Routine r, std::string_view name, bool byName);

  /* STOPPING */
  // Stops every routine of `owner` that was started by the name `name`.
  void stop(const void* owner, std::string_view name);
  // Stops every routine of `owner`.
  void stopAll(const void* owner);

  /* QUERIES */
  bool running(RoutineId id) const;
  // Names of the routines of `owner` that have not ended, in start order.
  std::vector<std::string> names(const void* owner) const;
  std::size_t count() const { return live_.size(); }

  /* FRAME */
  // The routine phase of frame `frameIndex`: resumes every routine whose wait is over.
  void resumeDue(std::uint64_t frameIndex);

 private:
  friend struct WaitSeconds;
  friend struct NextFrame;
  friend struct WaitFor;
  using Handle = Routine::Handle;

  void beginWait(Handle h);
  void step(Handle h);    // resumes once, then ends it if it finished or was stopped
  void finish(Handle h);  // destroys a routine that is not executing
  void markStopped(Handle h);
  Handle find(RoutineId id) const;

  std::uint64_t currentFrame() const { return clockFrame_ ? *clockFrame_ : frame_; }

  const Micros& now_;
  const std::uint64_t* clockFrame_;
  std::vector<Handle> live_;    // in start order
  std::vector<RoutineId> due_;  // scratch for one routine phase, capacity kept
  std::uint64_t nextId_ = 1;
  std::uint64_t nextSeq_ = 1;
  std::uint64_t frame_ = 0;
};

}  // namespace eng
