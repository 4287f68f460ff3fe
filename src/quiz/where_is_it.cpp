// The where-is-it quiz: four answer pictures per question over the animals of a page, a score
// line, and a victory when every animal of the page has been asked.
#include <algorithm>
#include <string>

#include "quiz/quiz_common.h"

namespace game {

namespace {

constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kWrongTint{1, 0.60784316f, 0.60784316f, 1};

void writeScore(Controller& g) {
  Controller::setText(g.WinText, g.whereIsIt.score());
}

void clearAnswers(Controller& g) {
  for (eng::GameObject* b : g.ImProv) {
    if (!b) continue;
    if (auto* im = b->get<eng::Image>()) {
      im->color = kWhite;
      im->picture = nullptr;
    }
  }
}

void removeHandlers(Controller& g) {
  for (eng::GameObject* b : g.ImProv)
    if (auto* btn = b ? b->get<eng::Button>() : nullptr) btn->removeHandlers();
}

// Puts animal `a` on answer button `i` with picture variant `variant` and a handler that judges it.
void setAnswer(Controller& g, std::size_t i, int a, int variant) {
  eng::GameObject* b = i < g.ImProv.size() ? g.ImProv[i] : nullptr;
  if (!b) return;
  if (auto* btn = b->get<eng::Button>()) {
    const int button = static_cast<int>(i);
    Controller* gm = &g;
    btn->addHandler([gm, a, button] { gm->judgeAnswer(a, button); });
  }
  const auto* q = g.catalogue.record(a);
  Controller::setPicture(
      b, q ? g.picture("Sprites/" + q->Image_Name + std::to_string(variant)) : nullptr);
}

void showAskedName(Controller& g) {
  const auto* q = g.catalogue.record(g.whereIsIt.asked);
  Controller::setText(g.VoprosText, q ? Controller::nameFor(*q, g.lng) : std::string());
}

void playNameVoice(Controller& g, int a) {
  if (g.quizzes.mode != QuizMode::Sound && g.quizzes.mode != QuizMode::Name) return;
  if (const auto* q = g.catalogue.record(a)) g.PlaySnd(Controller::nameVoice(*q, g.lng));
}

}  // namespace

void Controller::openWhereIsIt() {
  endRandomPlay();
  logEvent("Start_Proverka");
  if (playsForBanner <= 1) {
    showBanner();
    playsForBanner = 3;
  }
  if (PnProverNew) PnProverNew->setActive(true);
  setText(Vopros, whereTitle(lng));
  if (PnAnimal) PnAnimal->setActive(false);
  if (Pn_Vibor) Pn_Vibor->setActive(true);
}

void Controller::whereIsItByName() {
  quizzes.mode = QuizMode::Name;
  if (Pn_Vibor) Pn_Vibor->setActive(false);
  StartCoroutine(Coroutine::WhereIsIt);
}

void Controller::whereIsItBySound() {
  quizzes.mode = QuizMode::Sound;
  if (Pn_Vibor) Pn_Vibor->setActive(false);
  StartCoroutine(Coroutine::WhereIsIt);
}

eng::Routine Controller::askFirstWhereIs() {
  if (WinImage) WinImage->setActive(false);
  whereIsIt.wrongAnswers = 0;
  whereIsIt.questionNumber = 1;
  writeScore(*this);
  clearAnswers(*this);
  removeHandlers(*this);
  if (quizzes.pendingPage != catalogue.shownPage || quizzes.pending.empty()) {
    quizzes.pendingPage = catalogue.shownPage;
    quizzes.pending.clear();
    whereIsIt.candidates.clear();
    quiz::appendPage(*this, catalogue.shownPage, quizzes.pending);
    quiz::appendPage(*this, catalogue.shownPage, whereIsIt.candidates);
  }
  quiz::shuffle(*this, quizzes.pending);
  quiz::shuffle(*this, whereIsIt.candidates);
  if (const auto p = quiz::openingPrompt(*this); !p.clip.empty()) {
    PlaySnd(p.clip);
    co_await eng::WaitSeconds(p.wait);
  }
  if (quizzes.pending.empty()) co_return;  // a page without animals asks nothing
  // The first question shows the first four pending animals. With fewer pending, the other
  // buttons show distinct animals of the same page.
  whereIsIt.answers.assign(
      quizzes.pending.begin(),
      quizzes.pending.begin() +
          static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, quizzes.pending.size())));
  const std::size_t pending = whereIsIt.answers.size();
  if (pending < 4) {
    // The page the pending list was built for: the catalogue may have been paged during the
    // prompt.
    std::vector<int> others;
    quiz::appendPage(*this, quizzes.pendingPage, others);
    std::erase_if(others, [&](int a) {
      return std::find(whereIsIt.answers.begin(), whereIsIt.answers.end(), a) !=
             whereIsIt.answers.end();
    });
    quiz::shuffle(*this, others);
    for (std::size_t k = 0; k < others.size() && whereIsIt.answers.size() < 4; ++k)
      whereIsIt.answers.push_back(others[k]);
  }
  if (pending == 4) {
    whereIsIt.askedButton = random().range(0, 4);
  } else {
    // The asked animal (one of the pending) goes to a random button among the shown ones.
    const int from = random().range(0, static_cast<int>(pending));
    whereIsIt.askedButton = random().range(0, static_cast<int>(whereIsIt.answers.size()));
    std::swap(whereIsIt.answers[static_cast<std::size_t>(from)],
              whereIsIt.answers[static_cast<std::size_t>(whereIsIt.askedButton)]);
  }
  for (std::size_t i = 0; i < whereIsIt.answers.size(); ++i)
    setAnswer(*this, i, whereIsIt.answers[i], 2);
  whereIsIt.asked = whereIsIt.answers[static_cast<std::size_t>(whereIsIt.askedButton)];
  showAskedName(*this);
  std::erase(quizzes.pending, whereIsIt.asked);
  quiz::playQuestion(*this, whereIsIt.asked);
}

void Controller::judgeAnswer(int animal, int button) {
  whereIsIt.pressed = animal;
  whereIsIt.pressedButton = button;
  if (animal == whereIsIt.asked) {
    writeScore(*this);
    removeHandlers(*this);
    StartCoroutine(Coroutine::RightAnswer);
  } else {
    --whereIsIt.wrongAnswers;
    writeScore(*this);
    StartCoroutine(Coroutine::WrongAnswer);
  }
}

eng::Routine Controller::wrongAnswer() {
  if (whereIsIt.pressedButton >= 0 && whereIsIt.pressedButton < static_cast<int>(ImProv.size()) &&
      ImProv[static_cast<std::size_t>(whereIsIt.pressedButton)])
    if (auto* im = ImProv[static_cast<std::size_t>(whereIsIt.pressedButton)]->get<eng::Image>())
      im->color = kWrongTint;
  PlaySnd("close");
  co_await eng::WaitSeconds(0.3);
  playNameVoice(*this, whereIsIt.pressed);
}

eng::Routine Controller::rightAnswer() {
  if (WinImage) {
    WinImage->setActive(true);
    const auto* q = catalogue.record(whereIsIt.pressed);
    setPicture(WinImage,
               q ? picture("Sprites/" + q->Image_Name + std::to_string(whereIsIt.pictureVariant))
                 : nullptr);
  }
  playNameVoice(*this, whereIsIt.pressed);
  co_await eng::WaitSeconds(1.2);
  PlaySnd("line_open (1)");
  co_await eng::WaitSeconds(1.0);
  clearAnswers(*this);
  if (WinImage) WinImage->setActive(false);
  if (quizzes.pending.empty()) {
    PlaySnd("pobeda");
    if (WinImage) {
      WinImage->setActive(true);
      setPicture(WinImage, picture("Sprites/pobedaa"));
    }
    co_await eng::WaitSeconds(2.0);
    co_return;
  }
  quiz::shuffle(*this, quizzes.pending);
  if (const auto p = quiz::openingPrompt(*this); !p.clip.empty()) {
    PlaySnd(p.clip);
    co_await eng::WaitSeconds(p.wait);
  }
  // Leaving card mode or an answer in the catalogue can empty the pending list during the
  // prompt; then nothing is left to ask.
  if (quizzes.pending.empty()) co_return;
  // The page list feeds the candidates; a list that another quiz never filled is filled now.
  if (whereIsIt.candidates.empty())
    quiz::appendPage(*this, catalogue.shownPage, whereIsIt.candidates);
  quiz::shuffle(*this, whereIsIt.candidates);
  whereIsIt.asked = quizzes.pending.front();
  whereIsIt.answers.assign(
      whereIsIt.candidates.begin(),
      whereIsIt.candidates.begin() +
          static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, whereIsIt.candidates.size())));
  if (std::find(whereIsIt.answers.begin(), whereIsIt.answers.end(), whereIsIt.asked) ==
      whereIsIt.answers.end()) {
    if (!whereIsIt.answers.empty()) whereIsIt.answers.erase(whereIsIt.answers.begin());
    const int at = random().range(0, 3);
    whereIsIt.answers.insert(
        whereIsIt.answers.begin() +
            std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(whereIsIt.answers.size())),
        whereIsIt.asked);
  }
  whereIsIt.pictureVariant = random().range(1, 3);
  for (std::size_t i = 0; i < 4 && i < whereIsIt.answers.size(); ++i) {
    setAnswer(*this, i, whereIsIt.answers[i], whereIsIt.pictureVariant);
    if (whereIsIt.answers[i] == whereIsIt.asked) whereIsIt.askedButton = static_cast<int>(i);
  }
  ++whereIsIt.questionNumber;
  writeScore(*this);
  showAskedName(*this);
  quizzes.pending.erase(quizzes.pending.begin());
  quiz::playQuestion(*this, whereIsIt.asked);
}

}  // namespace game
