// The guess-the-sound quiz: poses one question about an animal of the page, answered by a touch
// on that animal in the catalogue (judged by the playback routine).
#include "quiz/quiz_common.h"

namespace game {

void Controller::guessSound(int mode) {
  endRandomPlay();
  StopAllCoroutines();
  quizzes.mode = static_cast<QuizMode>(mode);
  const eng::RoutineId posing = StartCoroutine(Coroutine::SoundQuestion);
  beginAsking(quizzes.mode == QuizMode::Sound ? QuizState::Asking::Sound : QuizState::Asking::Name,
              posing);
}

eng::Routine Controller::poseSoundQuestion() {
  if (const auto p = quiz::openingPrompt(*this); !p.clip.empty()) {
    PlaySnd(p.clip);
    co_await eng::WaitSeconds(p.wait);
  }
  if (quizzes.pendingPage != catalogue.shownPage || quizzes.pending.empty()) {
    quizzes.pendingPage = catalogue.shownPage;
    quizzes.pending.clear();
    quiz::appendPage(*this, catalogue.shownPage, quizzes.pending);
    quiz::shuffle(*this, quizzes.pending);
  }
  if (quizzes.pending.empty()) co_return;  // a page without animals asks nothing
  quizzes.question = quizzes.pending.front();
  quiz::playQuestion(*this, quizzes.question);
}

}  // namespace game
