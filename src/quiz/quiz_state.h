// The quizzes' state: the catalogue quizzes' question and pending list, what the header shows of
// them, and the where-is-it game's answers and score. Data only (no scene), so that the
// controller can hold it.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/routine.h"

namespace game {

// What a quiz asks for: an animal's sound, or its spoken name.
enum class QuizMode : int { None = 0, Sound = 1, Name = 2 };

// The catalogue quizzes (guess-the-sound, guess-the-picture) and what where-is-it shares with them.
struct QuizState {
  // The question's value while no animal is asked for.
  static constexpr int kNoQuestion = 100;
  // What a running catalogue quiz asks for.
  enum class Asking { None, Sound, Name, Picture };

  int question = kNoQuestion;      // record number of the animal asked for, or kNoQuestion
  QuizMode mode = QuizMode::None;  // what the question and the repeat button play
  std::vector<int> pending;        // animals of the page still to ask, the next first
  int pendingPage = 0;             // the page the pending list was made for (0: none yet)
  Asking asking = Asking::None;    // the catalogue quiz that asks
  eng::RoutineId posing{};         // the routine that poses its question
  Asking shown = Asking::None;     // what the header shows
  int shownAnimal = -1;            // the animal whose question the header shows, or -1
  std::string shownLng;            // the language the header was written in
  std::string headerQuestion;      // the question last written in the header

  // Whether an animal is asked for (a number at or above kNoQuestion asks for none).
  bool hasQuestion() const { return question < kNoQuestion; }
  // The question is answered or dropped.
  void dropQuestion() { question = kNoQuestion; }
};

// The where-is-it game: four answer pictures per question over the animals of a page.
struct WhereIsItState {
  std::vector<int> candidates;  // the page's animals the answer buttons are drawn from
  std::vector<int> answers;     // the animals on the answer buttons, in their order
  int asked = 0;                // the animal asked for
  int askedButton = 0;          // the answer button that shows it
  int pressed = 0;              // the animal on the answer button pressed last
  int pressedButton = 0;        // that button
  int pictureVariant = 1;       // the answer pictures' variant (1 or 2) after the first question
  int questionNumber = 0;       // the question being asked, shown as "N/12"
  int wrongAnswers = 0;         // minus the wrong answers of this game, shown in brackets: "(-2)"

  // The score line: "3/12 (-2)" for the third question after two wrong answers.
  std::string score() const {
    return std::to_string(questionNumber) + "/12 (" + std::to_string(wrongAnswers) + ")";
  }
};

}  // namespace game
