// The game's own texts (data/texts.json), read once, for tests that check which text the game
// writes where.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/texts.h"

namespace support {

inline const game::Texts& gameTexts() {
  static const std::shared_ptr<const game::Texts> texts = [] {
    std::string error;
    auto t =
        game::Texts::load(std::filesystem::path(ANIMALS_SOURCE_DIR) / "data" / "texts.json", error);
    if (!t) {
      ADD_FAILURE() << error;
      std::abort();
    }
    return t;
  }();
  return *texts;
}

// The texts the game writes in its scene in language `code`.
inline const game::GameTexts& gameTextsOf(const std::string& code) {
  return gameTexts().of(code).game;
}

}  // namespace support
