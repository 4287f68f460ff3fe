// The catalogue data file (music.json in the pack) on any bytes: it is read as the game reads it
// at start-up (records, or a reason); records are then put into a live game, whose first page is
// built and a card opened from them.
#include "core/controller.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::LiveGame live;
  std::string error;
  auto records = game::Controller::readCatalogue(
      std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!records) return 0;
  eng::GameObject* manager = live.get().engine().scene().find("GameManager");
  auto* controller = manager ? manager->get<game::Controller>() : nullptr;
  if (!controller) std::abort();
  controller->catalogue.records = std::move(*records);
  for (const char* line : {"call ChangeLng en", "wait 0.2", "click Level0", "click Level0",
                           "call RightPesni", "wait 0.2", "key back", "state"})
    if (!live.run(line)) break;
  return 0;
}
