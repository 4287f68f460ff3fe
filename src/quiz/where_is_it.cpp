// The where-is-it quiz: four answer pictures per question over the animals of a page, a score
// line, and a victory when every animal of the page has been asked.
#include <algorithm>
#include <string>

#include "quiz/quiz_common.h"
#include "services/game_analytics.h"

namespace game {

namespace {

constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kWrongTint{1, 0.60784316f, 0.60784316f, 1};

void writeScore(Controller& g) {
  Controller::setText(g.WinText,
                      std::to_string(g.countgame) + "/12 (" + std::to_string(g.countlost) + ")");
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
    btn->addHandler([gm, a, button] { gm->ProverkaColor(a, button); });
  }
  const auto* q = quiz::record(g, a);
  Controller::setPicture(
      b, q ? g.picture("Sprites/" + q->Image_Name + std::to_string(variant)) : nullptr);
}

void showAskedName(Controller& g) {
  const auto* q = quiz::record(g, g.WinAnimal);
  Controller::setText(g.VoprosText, q ? Controller::nameFor(*q, g.lng) : std::string());
}

void playNameVoice(Controller& g, int a) {
  if (g.UZvuk != 1 && g.UZvuk != 2) return;
  if (const auto* q = quiz::record(g, a)) g.PlaySnd(Controller::nameVoice(*q, g.lng));
}

}  // namespace

void Controller::StartProverkaNew() {
  endRandomPlay();
  if (auto* a = Analytics::GameAnalytics::gameAnalytics(gameObject().scene()))
    a->LogEvent("Start_Proverka");
  if (reccountik <= 1) {
    Play_ReklamaMini();
    reccountik = 3;
  }
  if (PnProverNew) PnProverNew->setActive(true);
  setText(Vopros, whereTitle(lng));
  if (PnAnimal) PnAnimal->setActive(false);
  if (Pn_Vibor) Pn_Vibor->setActive(true);
}

void Controller::StartProv1() {
  UZvuk = 2;
  if (Pn_Vibor) Pn_Vibor->setActive(false);
  StartCoroutine("Start_UgadaiNew");
}

void Controller::StartProv2() {
  UZvuk = 1;
  if (Pn_Vibor) Pn_Vibor->setActive(false);
  StartCoroutine("Start_UgadaiNew");
}

eng::Routine Controller::Start_UgadaiNew() {
  if (WinImage) WinImage->setActive(false);
  countlost = 0;
  countgame = 1;
  writeScore(*this);
  clearAnswers(*this);
  removeHandlers(*this);
  if (bc_ugadai != bc || azbuka2.empty()) {
    bc_ugadai = bc;
    azbuka2.clear();
    azbuka22.clear();
    quiz::appendPage(*this, bc, azbuka2);
    quiz::appendPage(*this, bc, azbuka22);
  }
  quiz::shuffle(*this, azbuka2);
  quiz::shuffle(*this, azbuka22);
  if (const auto p = quiz::openingPrompt(*this); !p.clip.empty()) {
    PlaySnd(p.clip);
    co_await eng::WaitSeconds(p.wait);
  }
  if (azbuka2.empty()) co_return;  // a page without animals asks nothing
  // The first question shows the first four pending animals. With fewer pending, the other
  // buttons show distinct animals of the same page.
  mas_proverka2.assign(
      azbuka2.begin(),
      azbuka2.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, azbuka2.size())));
  const std::size_t pending = mas_proverka2.size();
  if (pending < 4) {
    // The page the pending list was built for: the catalogue may have been paged during the
    // prompt.
    std::vector<int> others;
    quiz::appendPage(*this, bc_ugadai, others);
    std::erase_if(others, [&](int a) {
      return std::find(mas_proverka2.begin(), mas_proverka2.end(), a) != mas_proverka2.end();
    });
    quiz::shuffle(*this, others);
    for (std::size_t k = 0; k < others.size() && mas_proverka2.size() < 4; ++k)
      mas_proverka2.push_back(others[k]);
  }
  if (pending == 4) {
    WinAnimalID = random().range(0, 4);
  } else {
    // The asked animal (one of the pending) goes to a random button among the shown ones.
    const int from = random().range(0, static_cast<int>(pending));
    WinAnimalID = random().range(0, static_cast<int>(mas_proverka2.size()));
    std::swap(mas_proverka2[static_cast<std::size_t>(from)],
              mas_proverka2[static_cast<std::size_t>(WinAnimalID)]);
  }
  for (std::size_t i = 0; i < mas_proverka2.size(); ++i) setAnswer(*this, i, mas_proverka2[i], 2);
  WinAnimal = mas_proverka2[static_cast<std::size_t>(WinAnimalID)];
  showAskedName(*this);
  std::erase(azbuka2, WinAnimal);
  quiz::playQuestion(*this, WinAnimal);
}

void Controller::ProverkaColor(int idanimal, int idbuttons) {
  NajalID = idanimal;
  NajalBut = idbuttons;
  if (idanimal == WinAnimal) {
    writeScore(*this);
    removeHandlers(*this);
    StartCoroutine("Prava");
  } else {
    --countlost;
    writeScore(*this);
    StartCoroutine("Neprav");
  }
}

eng::Routine Controller::Neprav() {
  if (NajalBut >= 0 && NajalBut < static_cast<int>(ImProv.size()) &&
      ImProv[static_cast<std::size_t>(NajalBut)])
    if (auto* im = ImProv[static_cast<std::size_t>(NajalBut)]->get<eng::Image>())
      im->color = kWrongTint;
  PlaySnd("close");
  co_await eng::WaitSeconds(0.3);
  playNameVoice(*this, NajalID);
}

eng::Routine Controller::Prava() {
  if (WinImage) {
    WinImage->setActive(true);
    const auto* q = quiz::record(*this, NajalID);
    setPicture(WinImage, q ? picture("Sprites/" + q->Image_Name + std::to_string(vvvv)) : nullptr);
  }
  playNameVoice(*this, NajalID);
  co_await eng::WaitSeconds(1.2);
  PlaySnd("line_open (1)");
  co_await eng::WaitSeconds(1.0);
  clearAnswers(*this);
  if (WinImage) WinImage->setActive(false);
  if (azbuka2.empty()) {
    PlaySnd("pobeda");
    if (WinImage) {
      WinImage->setActive(true);
      setPicture(WinImage, picture("Sprites/pobedaa"));
    }
    co_await eng::WaitSeconds(2.0);
    co_return;
  }
  quiz::shuffle(*this, azbuka2);
  if (const auto p = quiz::openingPrompt(*this); !p.clip.empty()) {
    PlaySnd(p.clip);
    co_await eng::WaitSeconds(p.wait);
  }
  // Leaving card mode or an answer in the catalogue can empty the pending list during the
  // prompt; then nothing is left to ask.
  if (azbuka2.empty()) co_return;
  // The page list feeds the candidates; a list that another quiz never filled is filled now.
  if (azbuka22.empty()) quiz::appendPage(*this, bc, azbuka22);
  quiz::shuffle(*this, azbuka22);
  WinAnimal = azbuka2.front();
  mas_proverka2.assign(
      azbuka22.begin(),
      azbuka22.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, azbuka22.size())));
  if (std::find(mas_proverka2.begin(), mas_proverka2.end(), WinAnimal) == mas_proverka2.end()) {
    if (!mas_proverka2.empty()) mas_proverka2.erase(mas_proverka2.begin());
    const int at = random().range(0, 3);
    mas_proverka2.insert(
        mas_proverka2.begin() +
            std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(mas_proverka2.size())),
        WinAnimal);
  }
  vvvv = random().range(1, 3);
  for (std::size_t i = 0; i < 4 && i < mas_proverka2.size(); ++i) {
    setAnswer(*this, i, mas_proverka2[i], vvvv);
    if (mas_proverka2[i] == WinAnimal) WinAnimalID = static_cast<int>(i);
  }
  ++countgame;
  writeScore(*this);
  showAskedName(*this);
  azbuka2.erase(azbuka2.begin());
  quiz::playQuestion(*this, WinAnimal);
}

}  // namespace game
