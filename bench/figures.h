// What the bench measures with: the middle, a percentile and the worst of a list of times, CPU
// seconds of a clock, the load average, a child process run and timed, the figures it prints,
// the peak resident set, and keeping the bench on two cores.
#pragma once

#include <time.h>

#include <string>
#include <vector>

namespace figures {

double median(std::vector<double> v);
// The `q` quantile (0 to 1) of `v`, the nearest rank.
double pct(std::vector<double> v, double q);
double worst(const std::vector<double>& v);
// Seconds of CPU time of the clock `c` (a process's or a thread's).
double cpuSeconds(clockid_t c);
// The load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
std::string loadAverage();

struct Child {
  std::string out;     // what it wrote on standard output (empty if it could not start)
  double started = 0;  // when the bench started it, on the monotonic clock
  double wall = 0;     // seconds from then until it ended
};

// Runs `args` (with the environment variables `env`, NAME=VALUE, set in it) and returns what it
// wrote on standard output.
Child runChild(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// The number after `key` in `text`, or -1.
double figure(const std::string& text, const char* key);
// Milliseconds from the bench starting `c` to its first frame on screen (-1: it printed none).
double firstFrameMs(const Child& c);
// The peak resident set of this process (VmHWM), in MiB.
double peakResidentMiB();
// Keeps this process (and the threads it makes from now on) on cores 0 and 1; false when it
// cannot (a machine with one core, or a mask set from outside without them).
bool pinToTwoCores();

}  // namespace figures
