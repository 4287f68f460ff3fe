// What the three quizzes share: the animals of a page, the shuffle, the opening prompt and the
// question clip.
#pragma once

#include <string>
#include <vector>

#include "core/controller.h"

namespace game::quiz {

// Sattolo's shuffle with the shared random source: a random cyclic order, so that no element of
// a list of two or more keeps its place.
void shuffle(Controller& g, std::vector<int>& list);

// Appends the animal numbers of page `p` (1 to 4) that have a record, in ascending order.
void appendPage(const Controller& g, int p, std::vector<int>& out);

// The opening prompt's clip and wait for the current mode and language ("Where?" in name mode,
// "Who says this?" in sound mode); empty name: no prompt. The wait is 0.6 s and 1.6 s, or the
// clip's length where it is longer, so that the question does not cut the prompt off.
struct Prompt {
  std::string clip;
  double wait = 0;
};
Prompt openingPrompt(const Controller& g);

// Plays the question clip of animal `a` in the current mode (sound or spoken name).
void playQuestion(Controller& g, int a);

}  // namespace game::quiz
