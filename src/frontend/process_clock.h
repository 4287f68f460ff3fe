// The process's own time: seconds on the monotonic clock, and when the kernel started this
// process on that clock, for "first frame after start" figures (the SDL app's --stats and the
// benchmark's bare window, which count starting the program and loading its libraries too).
// It uses nothing but the C library, so the bare window builds it in without the game.
#pragma once

namespace frontend {

// Seconds on CLOCK_MONOTONIC.
double monotonicSeconds();

// When the kernel started this process, in seconds on the monotonic clock: its start time in
// /proc/self/stat (clock ticks since boot) set against the clock since boot. Without /proc (the
// browser), the moment it is first asked, which the callers do as the program's globals are set
// up, before main.
double processStartSeconds();

}  // namespace frontend
