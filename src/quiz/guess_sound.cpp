// The guess-the-sound quiz: poses one question about an animal of the page, answered by a touch
// on that animal in the catalogue (judged by the playback routine).
#include "quiz/quiz_common.h"

namespace game {

void Controller::Start_UgadaiZvuk(int typezv) {
  endRandomPlay();
  StopAllCoroutines();
  UZvuk = typezv;
  const eng::RoutineId posing =
      engine().routines().start(this, Start_UgadaiZvukIE(), "Start_UgadaiZvukIE", true);
  beginAsking(typezv == 1 ? Asking::Sound : Asking::Name, posing);
}

eng::Routine Controller::Start_UgadaiZvukIE() {
  if (const auto p = quiz::openingPrompt(*this); !p.clip.empty()) {
    PlaySnd(p.clip);
    co_await eng::WaitSeconds(p.wait);
  }
  if (bc_ugadai != bc || azbuka2.empty()) {
    bc_ugadai = bc;
    azbuka2.clear();
    quiz::appendPage(*this, bc, azbuka2);
    quiz::shuffle(*this, azbuka2);
  }
  if (azbuka2.empty()) co_return;  // a page without animals asks nothing
  chey_i = azbuka2.front();
  quiz::playQuestion(*this, chey_i);
}

}  // namespace game
