// The running catalogue quiz on screen: its question in the header and a control that leaves it.
#include "quiz/quiz_common.h"

namespace game {

void Controller::beginAsking(Asking what, eng::RoutineId posing) {
  asking_ = what;
  posing_ = posing;
  syncQuizHeader();
}

void Controller::endRandomPlay() {
  if (!(TypePesnia == 2 && bsound)) return;
  StopCoroutine("PlaySndPesnia");
  StopCoroutine("PlaySndPesnia2");
  if (audio_src) audio_src->stop();
  if (ButAnimRandom) ButAnimRandom->enabled = false;
  setPicture(soundman, sprite(6));
}

void Controller::syncQuizHeader() {
  // The quiz asks until its question has been answered or dropped, once it has been posed.
  if (asking_ != Asking::None && chey_i >= 100 && !engine().routines().running(posing_))
    asking_ = Asking::None;
  const int animal = asking_ != Asking::None && chey_i < 100 ? chey_i : -1;
  if (asking_ == shown_ && animal == shownAnimal_ && lng == shownLng_) return;
  const bool wasAsking = shown_ != Asking::None;
  shown_ = asking_;
  shownAnimal_ = animal;
  shownLng_ = lng;
  const bool on = asking_ != Asking::None;
  if (QuizLeave) QuizLeave->setActive(on);
  if (on && animal >= 0) {
    headerQuestion_ = questionText();
    setText(NamePesnia, headerQuestion_);
  } else if (!on && wasAsking) {
    // The question gives way to the prompt, unless an answer has put its name there already.
    if (textOf(NamePesnia) == headerQuestion_) setText(NamePesnia, selectPrompt(lng));
    headerQuestion_.clear();
  }
}

void Controller::LeaveQuiz() {
  if (!asking()) return;
  StopCoroutine("Start_UgadaiZvukIE");
  StopCoroutine("Start_UgadaiKartinkuIE");
  chey_i = 100;
  asking_ = Asking::None;
  eng::Scene& scene = gameObject().scene();
  scene.forEachWithTag("Finish", [&](eng::GameObject& o) { scene.destroy(o); });
  syncQuizHeader();
}

}  // namespace game
