// The running catalogue quiz on screen: its question in the header and a control that leaves it.
#include "quiz/quiz_common.h"

namespace game {

void Controller::beginAsking(QuizState::Asking what, eng::RoutineId posing) {
  quizzes.asking = what;
  quizzes.posing = posing;
  syncQuizHeader();
}

void Controller::endRandomPlay() {
  if (!(sequencer.mode == PlayMode::Random && sequencer.sounding)) return;
  StopCoroutine(Coroutine::PlayAnimal);
  StopCoroutine(Coroutine::RandomPlay);
  if (audio_src) audio_src->stop();
  if (ButAnimRandom) ButAnimRandom->enabled = false;
  setPicture(soundman, sprite(6));
}

void Controller::syncQuizHeader() {
  // The quiz asks until its question has been answered or dropped, once it has been posed.
  if (quizzes.asking != QuizState::Asking::None && !quizzes.hasQuestion() &&
      !engine().routines().running(quizzes.posing))
    quizzes.asking = QuizState::Asking::None;
  const int animal =
      quizzes.asking != QuizState::Asking::None && quizzes.hasQuestion() ? quizzes.question : -1;
  if (quizzes.asking == quizzes.shown && animal == quizzes.shownAnimal && lng == quizzes.shownLng)
    return;
  const bool wasAsking = quizzes.shown != QuizState::Asking::None;
  quizzes.shown = quizzes.asking;
  quizzes.shownAnimal = animal;
  quizzes.shownLng = lng;
  const bool on = quizzes.asking != QuizState::Asking::None;
  if (QuizLeave) QuizLeave->setActive(on);
  if (on && animal >= 0) {
    quizzes.headerQuestion = questionText();
    setText(NamePesnia, quizzes.headerQuestion);
  } else if (!on && wasAsking) {
    // The question gives way to the prompt, unless an answer has put its name there already.
    if (textOf(NamePesnia) == quizzes.headerQuestion) setText(NamePesnia, selectPrompt(lng));
    quizzes.headerQuestion.clear();
  }
}

void Controller::LeaveQuiz() {
  if (!asking()) return;
  StopCoroutine(Coroutine::SoundQuestion);
  StopCoroutine(Coroutine::PictureQuestion);
  quizzes.dropQuestion();
  quizzes.asking = QuizState::Asking::None;
  eng::Scene& scene = gameObject().scene();
  scene.forEachWithTag("Finish", [&](eng::GameObject& o) { scene.destroy(o); });
  syncQuizHeader();
}

}  // namespace game
