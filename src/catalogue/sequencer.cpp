// The playback routine: sounds the selected animal, judges a pending quiz answer, animates the
// button while the sound lasts and carries the random sequence on to the next animal.
#include <array>

#include "catalogue/animal_button.h"

namespace game {

namespace {

void resetSpeedMarks(Controller& g) {
  for (eng::GameObject* b : {g.Bt1, g.Bt2})
    if (b) b->setLocalScale({1, 1, 1});
}

bool selected(const Controller& g, int id) {
  const AnimalRecord* q = g.catalogue.record(id);
  return q && q->selected;
}

// The button the random sequence plays next: drawn evenly among every shown button of the page,
// but never the animal that has just played nor the selected one (touching that would open its
// card and end the sequence). A page with one shown animal plays it again. Null when the page
// shows none.
AnimalButton* drawNextAnimal(Controller& g) {
  if (!g.level_roditel) return nullptr;
  std::array<AnimalButton*, 12> candidates{};
  int n = 0;
  AnimalButton* only = nullptr;
  for (std::size_t k = 0; k < g.level_roditel->childCount() && n < 12; ++k) {
    eng::GameObject* c = g.level_roditel->child(k);
    if (!c || !c->activeSelf() || c->destroyPending()) continue;
    auto* bm = c->get<AnimalButton>();
    if (!bm) continue;
    only = bm;
    if (bm->animal == g.catalogue.selected || selected(g, bm->animal)) continue;
    candidates[static_cast<std::size_t>(n++)] = bm;
  }
  if (n == 0) {
    // The same animal again, played rather than opened.
    if (AnimalRecord* q = only ? g.catalogue.record(only->animal) : nullptr) q->selected = false;
    return only;
  }
  return candidates[static_cast<std::size_t>(g.random().range(0, n))];
}

// The random sequence goes on with a drawn button; with none shown on the page it ends there,
// and the random button stops spinning.
void playNextAnimal(Controller& g) {
  if (AnimalButton* next = drawNextAnimal(g)) {
    next->touched(static_cast<int>(PlayMode::Random));
  } else if (g.ButAnimRandom) {
    g.ButAnimRandom->enabled = false;
  }
}

}  // namespace

eng::Routine Controller::playAnimal() {
  // Start step.
  ++playsForBanner;
  if (playsForBanner == 2) showBanner();
  if (catalogue.building) co_return;
  resetSpeedMarks(*this);
  if (const AnimalRecord* record = catalogue.selectedRecord(); audio_src && record) {
    const auto& q = *record;
    const std::string clip = !quizzes.hasQuestion()
                                 ? q.SoundFile_Name + (catalogue.cardVariant == 1 ? "2" : "1")
                                 : nameVoice(q, lng);
    audio_src->setClip(engine().resources().clip("Music/" + clip));
  }
  tintChild(catalogue.lastTouched.get(), 1, palette(2));
  if (audio_src) audio_src->play();
  co_await eng::WaitSeconds(1.5);

  // Check step: the animal asked for is quizzes.question; the answer is right when the touched one
  // is it. Every answer counts, the first after start-up too.
  catalogue.cardVariant = 0;
  if (quizzes.hasQuestion()) {
    if (catalogue.selected == quizzes.question) {
      tintChild(catalogue.lastTouched.get(), 0, palette(3));
      if (const auto c = speechFor(Speech::Praise); !c.empty()) PlaySnd(c);
      bool emptied = false;
      if (!quizzes.pending.empty() && quizzes.pending.front() == quizzes.question) {
        quizzes.pending.erase(quizzes.pending.begin());
        emptied = quizzes.pending.empty();
      }
      quizzes.dropQuestion();
      co_await eng::WaitSeconds(1.2);
      // Praise step: the second praise where there is one (the family's), else the chime.
      const std::string praise2 = speechFor(Speech::Praise2);
      PlaySnd(emptied ? "aplodis" : praise2.empty() ? "victory" : praise2);
      co_await eng::WaitSeconds(3);
      // List-end step.
      if (emptied) {
        StartPageBuild(catalogue.shownPage);
        showFullScreenAdvert();
      }
    } else {
      PlaySnd("DM-CGS-02");
      tintChild(catalogue.lastTouched.get(), 1, palette(6));
      co_await eng::WaitSeconds(1.2);
      // Reproach step.
      if (const auto c = speechFor(Speech::Retry); !c.empty()) PlaySnd(c);
    }
  }

  // Closing step.
  quizzes.dropQuestion();
  sequencer.firstPlay = false;
  co_await eng::WaitSeconds(1.0);

  // Sounding step.
  setAn(catalogue.lastTouched.get(), true);
  while (audio_src && audio_src->isPlaying()) co_await eng::NextFrame();

  // End step.
  setAn(catalogue.lastTouched.get(), false);
  if (sequencer.mode == PlayMode::Random && audio_src && !audio_src->isPlaying() &&
      sequencer.sounding) {
    const eng::RoutineId build = StartPageBuild(1);
    co_await eng::WaitFor{build};
    // Next-animal step: its touch restarts this routine.
    playNextAnimal(*this);
  }
}

eng::Routine Controller::beginRandomPlay() {
  sequencer.mode = PlayMode::Random;
  resetSpeedMarks(*this);
  if (audio_src) {
    audio_src->setPitch(1.0f);
    audio_src->stop();
  }
  if (eng::GameObject* last = catalogue.lastTouched.get()) {
    setAn(last, false);
    tintChild(last, 1, palette(3));
  }
  const eng::RoutineId build = StartPageBuild(catalogue.builtPage);
  co_await eng::WaitFor{build};
  playNextAnimal(*this);
}

void Controller::playRandom() {
  quizzes.dropQuestion();
  StopAllCoroutines();
  resetSpeedMarks(*this);
  if (audio_src) audio_src->setLoop(false);
  if (Text_TImer1) Text_TImer1->color = palette(0);
  if (Bt4) Bt4->setLocalScale({1, 1, 1});
  StopAllCoroutines();
  StartCoroutine(Coroutine::RandomPlay);
  sequencer.sounding = true;
  setPicture(soundman, sprite(7));
  if (ButAnimRandom) ButAnimRandom->enabled = true;
}

void Controller::playOrStop() {
  if (!audio_src) return;
  // During random play, whether an animal sounds or the sequence is between two of them, the
  // button ends the sequence and its sound.
  if (sequencer.mode == PlayMode::Random && sequencer.sounding) {
    endRandomPlay();
    sequencer.sounding = false;
    return;
  }
  if (audio_src->isPlaying()) {
    if (ButAnimRandom) ButAnimRandom->enabled = false;
    audio_src->stop();
    sequencer.sounding = false;
  } else {
    sequencer.sounding = true;
    if (const AnimalRecord* q = catalogue.selectedRecord())
      audio_src->setClip(engine().resources().clip("Music/" + q->SoundFile_Name + "1"));
    audio_src->play();
  }
}

void Controller::stopPlayback() {
  StopCoroutine(Coroutine::PlayAnimal);
}

}  // namespace game
