// The language's state beyond its code (the operations are the controller's, in
// core/languages.cpp; the texts of each language in core/texts.h).
#pragma once

#include <string>

namespace game {

// The game's language beyond its code (Controller::lng).
struct LanguageChoice {
  // Where the language button steps on from: the place in the languages' order of the one it
  // gave last, or the panel's place of the one chosen there (the panel's order is not the
  // button's, so a press after German chosen on the panel gives German again).
  int place = 0;
  std::string told;  // the language last told to the device
};

}  // namespace game
