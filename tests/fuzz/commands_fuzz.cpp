// The headless command stream on any bytes: each line runs, or is refused with an error, on a live
// game (fuzz::LiveGame). The waits and frames of one input add up to at most three simulated
// seconds here (the runner allows a day for each), and it prints the state at most
// kStatesPerInput times, so that an input takes a fraction of a millisecond; time still runs on
// from one input to the next.
#include <cstdlib>

#include "harness.h"

namespace {
constexpr double kSecondsPerInput = 3;
constexpr double kFps = 30;  // fuzz::startGame's
// `state` prints the whole game, the catalogue included: a millisecond here, as long as five
// simulated seconds take, and what grows from the seeds is soon mostly `state`. It reads the
// game and changes nothing: later ones in an input are not run.
constexpr int kStatesPerInput = 2;

std::string trimmed(std::string line) {
  line.erase(0, line.find_first_not_of(" \t"));
  return line;
}

// The simulated seconds `line` runs the game for (a held tap's third number is seconds, as a
// wait's; 0 for any other line; NaN for a count that is no number).
double secondsOf(const std::string& line) {
  for (const char* cmd : {"wait ", "frames "}) {
    if (line.rfind(cmd, 0) != 0) continue;
    const double v = std::strtod(line.c_str() + std::char_traits<char>::length(cmd), nullptr);
    return cmd[0] == 'w' ? v : v / kFps;
  }
  if (line.rfind("tap ", 0) == 0) {
    char* p = nullptr;
    (void)std::strtod(line.c_str() + 4, &p);
    (void)std::strtod(p, &p);
    return std::strtod(p, nullptr);
  }
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::LiveGame live;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  std::string error;
  double left = kSecondsPerInput;
  int states = 0;
  for (int lines = 0; at <= text.size() && lines < 64; ++lines) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(at, end - at));
    at = end + 1;
    const std::string command = trimmed(line);
    const double seconds = secondsOf(command);
    if (!(seconds <= left)) continue;  // beyond what is left (or no number): not run
    if (seconds > 0) left -= seconds;
    if (command.rfind("state", 0) == 0 && ++states > kStatesPerInput) continue;
    const auto r = live.get().execute(line, error);
    if (r == frontend::Session::Result::Error) break;
    if (r != frontend::Session::Result::Ok) {
      live.reset();  // it ended: the next input starts a new one
      break;
    }
  }
  return 0;
}
