#include "quiz/quiz_common.h"

namespace game::quiz {

void shuffle(Controller& g, std::vector<int>& list) {
  for (std::size_t i = list.size(); i-- > 1;) {
    const auto j = static_cast<std::size_t>(g.random().range(0, static_cast<int>(i)));
    std::swap(list[i], list[j]);
  }
}

void appendPage(const Controller& g, int p, std::vector<int>& out) {
  if (p < 1 || p > 4) return;
  for (int a = 12 * (p - 1); a < 12 * p; ++a)
    if (a < static_cast<int>(g.questions.size())) out.push_back(a);
}

Prompt openingPrompt(const Controller& g) {
  if (g.lng != "ru") return {};
  if (g.UZvuk == 2) return {"gde", 0.6};
  if (g.UZvuk == 1) return {"why_sound_ru", 1.6};
  return {};
}

const Controller::AnimalRecord* record(const Controller& g, int a) {
  return a >= 0 && a < static_cast<int>(g.questions.size())
             ? &g.questions[static_cast<std::size_t>(a)]
             : nullptr;
}

void playQuestion(Controller& g, int a) {
  const auto* q = record(g, a);
  if (!q) return;
  if (g.UZvuk == 1)
    g.PlaySnd(q->SoundFile_Name + "1");
  else if (g.UZvuk == 2)
    g.PlaySnd(q->SoundFile_Name + Controller::voiceSuffix(g.lng));
}

}  // namespace game::quiz
