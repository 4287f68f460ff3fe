// The headless command stream on any bytes: each line runs, or is refused with an error, on a
// freshly started game. Waits and held taps are held to a simulated minute here (the runner allows
// a day) so that one input cannot take the fuzzer's whole time.
#include <charconv>
#include <cstdlib>

#include "harness.h"

namespace {
bool tooLong(std::string line) {
  line.erase(0, line.find_first_not_of(" \t"));
  for (const char* cmd : {"wait ", "frames "}) {
    if (line.rfind(cmd, 0) != 0) continue;
    const double v = std::strtod(line.c_str() + std::char_traits<char>::length(cmd), nullptr);
    return !(v <= (cmd[0] == 'w' ? 60.0 : 1800.0));
  }
  // A tap held down: its third number is seconds, as a wait's.
  if (line.rfind("tap ", 0) == 0) {
    char* p = line.data() + 4;
    (void)std::strtod(p, &p);
    (void)std::strtod(p, &p);
    const double hold = std::strtod(p, nullptr);
    return !(hold <= 60.0);
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    // The game's own scene for every input.
    (void)fuzz::scratch();
    return true;
  }();
  (void)once;
  bool started = false;
  auto game = fuzz::startGame(started);
  if (!started) std::abort();  // the pack and the data are the game's own: this must start
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  std::string error;
  for (int lines = 0; at <= text.size() && lines < 64; ++lines) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(at, end - at));
    at = end + 1;
    if (tooLong(line)) continue;
    if (game->execute(line, error) != headless::Session::Result::Ok) break;
  }
  return 0;
}
