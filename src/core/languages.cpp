// Choosing the language: the panel's buttons and the language button's cycle, and the texts the
// language gives the scene (from the game's texts, core/texts.h).

#include "core/controller.h"

namespace game {

namespace {

// The language button's flags stand in the button sprite table from this place on, in the order
// of the languages in the texts.
constexpr std::size_t kFirstFlag = 8;

}  // namespace

void Controller::ChangeLng(std::string_view lng_button) {
  if (PnLng) PnLng->setActive(false);
  const Texts& all = texts();
  // The language whose code the argument holds, the panel's languages tried in the panel's order;
  // the default language (English) when it holds none of the others'.
  const LanguageTexts* chosen = &all.fallback();
  for (int place = 0; place < static_cast<int>(all.count()) && chosen == &all.fallback(); ++place)
    for (std::size_t i = 0; i < all.count(); ++i) {
      const LanguageTexts& l = all.at(i);
      if (l.panel == place && &l != &all.fallback() &&
          lng_button.find(l.code) != std::string_view::npos) {
        chosen = &l;
        break;
      }
    }
  const std::string_view code = chosen->code;
  auto writePrompt = [&] { setText(NamePesnia, chosen->game.selectAnimal); };
  auto flag = [&] { setPicture(ButLng, sprite(kFirstFlag + *all.indexOf(code))); };
  auto dialogTexts = [&] {
    const GameTexts& d = chosen->game;
    setText(TextExit1, d.exit);
    setText(TextExit2, d.exit);
    setText(TextExit3, d.rateNote);
    setText(TextRate, d.rate);
    setText(TextRate2b, d.rateAsk);
  };
  auto showStart2 = [&] {
    if (Pn_Start2) Pn_Start2->setActive(true);
  };
  // The language button steps on from the language's place on the panel.
  language.place = chosen->panel;
  lng = std::string(code);
  if (code == "ru") {
    // Russian shows the second start screen, not yet the catalogue.
    showStart2();
    PlaySnd("Victory");
    dialogTexts();
    writePrompt();
    flag();
  } else if (code == "en") {
    PlaySnd("Victory");
    dialogTexts();
    StartGame();
    writePrompt();
    flag();
  } else {
    showStart2();
    StartGame();
    PlaySnd("Victory");
    dialogTexts();
    writePrompt();
    flag();
  }
  writeLngTexts();
  tellLanguage();
}

void Controller::NewChangeLng() {
  quizzes.question = QuizState::kNoQuestion;
  StopAllCoroutines();
  if (ButAnimRandom) ButAnimRandom->enabled = false;  // the random sequence ends with them
  const Texts& all = texts();
  language.place = (language.place + 1) % static_cast<int>(all.count());
  const LanguageTexts& l = all.at(static_cast<std::size_t>(language.place));
  lng = l.code;
  const GameTexts& d = l.game;
  setText(TextExit1, d.exit);
  setText(TextExit2, d.exit);
  setText(TextExit3, d.rateNoteByButton.empty() ? d.rateNote : d.rateNoteByButton);
  setText(TextRate, d.rateByButton.empty() ? d.rate : d.rateByButton);
  setText(TextRate2b, d.rateAsk);
  setText(NamePesnia, d.selectAnimal);
  setPicture(ButLng, sprite(kFirstFlag + static_cast<std::size_t>(language.place)));
  // The language says its name (the pack has no clip of the Russian one).
  if (lng != "ru") PlaySnd(lng);
  writeLngTexts();
  tellLanguage();
  StartPageBuild(catalogue.shownPage);
}

void Controller::tellLanguage() {
  if (lng == language.told) return;
  language.told = lng;
  engine().device().languageChanged(lng);
}

const std::string& Controller::selectPrompt(std::string_view code) const {
  return texts().of(code).game.selectAnimal;
}

std::string Controller::questionText() const {
  const GameTexts* t = &texts().of(lng).game;
  switch (quizzes.asking) {
    case QuizState::Asking::Sound:
      return t->whoSays;
    case QuizState::Asking::Picture:
      return t->whoInPicture;
    case QuizState::Asking::Name: {
      const bool known =
          quizzes.question >= 0 && quizzes.question < static_cast<int>(catalogue.records.size());
      std::string text = t->whereIs;
      const std::string name =
          known ? nameFor(catalogue.records[static_cast<std::size_t>(quizzes.question)], lng)
                : std::string("?");
      if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
      return text;
    }
    case QuizState::Asking::None:
      break;
  }
  return {};
}

void Controller::writeLngTexts() {
  const GameTexts* t = &texts().of(lng).game;
  setText(GateTitle, t->gateTitle);
  setText(GateHint, t->gateHint);
  setText(NightText, t->night);
  // The night screen's way to the gate says whom it is for.
  if (NightEnd) setText(NightEnd->child(0), t->gateTitle);
  setText(AdBanner_Text, t->otherGames);
  setText(AdFull_Title, t->otherGames);
  setText(AdFull_Play_Text, t->keepPlaying);
  // The scene's own labels, titles and hints.
  eng::translateTexts(gameObject().scene(), lng);
}

std::string Controller::gateWaitText(int seconds) const {
  std::string text = texts().of(lng).game.gateWait;
  if (const auto at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(seconds));
  return text;
}

const std::string& Controller::whereTitle(std::string_view code) const {
  return texts().of(code).game.where;
}

const std::string& Controller::greeting(std::string_view code) const {
  return texts().of(code).game.greeting;
}

std::string Controller::speechClip(Speech s, std::string_view code) {
  const std::string lang(code);
  switch (s) {
    case Speech::Where:
      return lang == "ru" ? "gde" : "gde_" + lang;
    case Speech::WhoSays:
      return "why_sound_" + lang;
    case Speech::WhoPictured:
      return "why_photo_" + lang;
    case Speech::Praise:
      return lang == "ru" ? "умничка" : lang == "en" ? "good2" : "good2_" + lang;
    case Speech::Retry:
      return lang == "ru" ? "плохо1" : "retry_" + lang;
    case Speech::Praise2:
      return "praise2_" + lang;
  }
  return {};
}

std::string Controller::speechFor(Speech s) const {
  std::string clip = speechClip(s, lng);
  const bool first =
      s != Speech::Praise2 &&
      (lng == "ru" || (lng == "en" && (s == Speech::Praise || s == Speech::WhoPictured)));
  if (!first && !engine().resources().findClip("Music/" + clip)) clip.clear();
  return clip;
}

// ChangeLng hides this panel again as its first step, whichever language is picked.
void Controller::ShowLng() {
  if (PnLng) PnLng->setActive(true);
}

// Leaves lng and all the texts as they are.
void Controller::ChangeStart() {
  if (Pn_Start2) Pn_Start2->setActive(true);
  PlaySnd("Victory");
}

}  // namespace game
