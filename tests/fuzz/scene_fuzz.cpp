// The scene file on any bytes: it loads, or the game refuses it with a message; a loaded scene
// then runs a few frames.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFile(fuzz::scratch() / "scene.json", data, size);
  bool started = false;
  auto game = fuzz::startGame(started);
  if (!started) return 0;
  std::string error;
  game->execute("frames 10", error);
  return 0;
}
