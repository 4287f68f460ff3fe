// The guess-the-picture quiz: asks what is in the picture and puts a bubble with an animal of the
// page on the game panel; the answer is a touch on that animal in the catalogue.
#include <algorithm>

#include "quiz/quiz_common.h"

namespace game {

void Controller::guessPicture() {
  endRandomPlay();
  StopAllCoroutines();
  const eng::RoutineId posing = StartCoroutine(Coroutine::PictureQuestion);
  beginAsking(QuizState::Asking::Picture, posing);
}

eng::Routine Controller::posePictureQuestion() {
  if (const auto c = speechFor(Speech::WhoPictured); !c.empty()) PlaySnd(c);
  co_await eng::WaitSeconds(0.5);
  const auto ms = static_cast<std::uint64_t>(engine().clock().realtimeSinceStartup() * 1000.0);
  engine().random().reseedFromTicks(ms);
  if (catalogue.shownPage >= 1 && catalogue.shownPage <= 4) {
    // Drawn among the animals of the page that have a record.
    const int first = 12 * (catalogue.shownPage - 1);
    const int end = std::min(12 * catalogue.shownPage, static_cast<int>(catalogue.records.size()));
    if (first < end) quizzes.question = random().range(first, end);
  }
  if (!sharik || !Pn_game) co_return;
  eng::GameObject& b =
      gameObject().scene().instantiate(*sharik, Pn_game, {0, 0, 0}, gameObject().rotation());
  b.setLocalScale({1.4f, 1.4f, 1});
  if (const auto* q = catalogue.record(quizzes.question))
    setPicture(&b, picture("Sprites/" + q->Image_Name + "1"));
  b.setTag("Finish");
}

}  // namespace game
