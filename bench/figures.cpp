// The bench's figures of processes and lists of times (see figures.h).
#include "figures.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "driver.h"

namespace figures {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double pct(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1,
                    static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}
double worst(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}
double cpuSeconds(clockid_t c) {
  return drive::clockSeconds(c);
}

// The load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
std::string loadAverage() {
  std::ifstream f("/proc/loadavg");
  double a = 0, b = 0, c = 0;
  if (!(f >> a >> b >> c)) return "unknown";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", a, b, c);
  return buf;
}

// Runs `args` (with the environment variables `env`, NAME=VALUE, set in it) and returns what it
// wrote on standard output.
Child runChild(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  Child c;
  int pipefd[2];
  if (pipe(pipefd) != 0) return c;
  std::fflush(stdout);
  c.started = drive::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipefd[1]);
  char buf[512];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) c.out.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  c.wall = drive::now() - c.started;
  return c;
}

// The number after `key` in `text`, or -1.
double figure(const std::string& text, const char* key) {
  const auto p = text.find(key);
  return p == std::string::npos ? -1 : std::atof(text.c_str() + p + std::strlen(key));
}

// Milliseconds from the bench starting `c` to its first frame on screen (-1: it printed none).
double firstFrameMs(const Child& c) {
  const double at = figure(c.out, "first frame at: ");
  return at < 0 ? -1 : (at - c.started) * 1e3;
}

// The peak resident set of this process (VmHWM), in MiB.
double peakResidentMiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double kib = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
  std::fclose(f);
  return kib / 1024;
}

// Keeps this process (and the threads it makes from now on) on cores 0 and 1; false when it
// cannot (a machine with one core, or a mask set from outside without them).
bool pinToTwoCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(0, &set);
  CPU_SET(1, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace figures
