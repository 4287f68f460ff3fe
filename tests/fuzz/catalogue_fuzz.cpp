// The catalogue data file (music.json in the pack) on any bytes: the game starts, or refuses
// with a message; then a page is built and a card opened from whatever was read.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFile(fuzz::pack().root() / "music.json", data, size);
  bool started = false;
  auto game = fuzz::startGame(started);
  if (!started) return 0;
  std::string error;
  for (const char* line : {"call ChangeLng en", "wait 1", "click Level0", "click Level0",
                           "call RightPesni", "wait 1", "state"})
    if (game->execute(line, error) != headless::Session::Result::Ok) break;
  return 0;
}
