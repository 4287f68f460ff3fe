#include "quiz/quiz_common.h"

#include <algorithm>

namespace game::quiz {

void shuffle(Controller& g, std::vector<int>& list) {
  // With three elements i is 2, then 1, and j is drawn below i; an empty or one-element list skips
  // the loop.
  for (std::size_t i = list.size(); i-- > 1;) {
    const auto j = static_cast<std::size_t>(g.random().range(0, static_cast<int>(i)));
    std::swap(list[i], list[j]);
  }
}

void appendPage(const Controller& g, int p, std::vector<int>& out) {
  if (p < 1 || p > 4) return;
  for (int a = 12 * (p - 1); a < 12 * p; ++a)
    if (a < static_cast<int>(g.catalogue.records.size())) out.push_back(a);
}

Prompt openingPrompt(const Controller& g) {
  Prompt p;
  if (g.quizzes.mode == QuizMode::Name)
    p = {g.speechFor(Controller::Speech::Where), 0.6};
  else if (g.quizzes.mode == QuizMode::Sound)
    p = {g.speechFor(Controller::Speech::WhoSays), 1.6};
  if (p.clip.empty()) return {};
  if (const auto c = g.engine().resources().findClip("Music/" + p.clip))
    p.wait = std::max(p.wait, eng::toSeconds(c->length));
  return p;
}

void playQuestion(Controller& g, int a) {
  const auto* q = g.catalogue.record(a);
  if (!q) return;
  if (g.quizzes.mode == QuizMode::Sound)
    g.PlaySnd(q->SoundFile_Name + "1");
  else if (g.quizzes.mode == QuizMode::Name)
    g.PlaySnd(Controller::nameVoice(*q, g.lng));
}

}  // namespace game::quiz
