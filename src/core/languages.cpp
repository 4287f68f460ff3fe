// Choosing the language: the panel's buttons and the language button's cycle.
#include <array>

#include "core/controller.h"

namespace game {

namespace {

struct CycleEntry {
  const char* code;
  int flag;  // button sprite
};
// The language button steps through these positions.
constexpr std::array<CycleEntry, 8> kCycle = {
    {{"ru", 8}, {"en", 9}, {"es", 10}, {"fr", 11}, {"de", 12}, {"hi", 13}, {"in", 14}, {"fi", 15}}};

const char* prompt(std::string_view code) {
  if (code == "ru") return "Выберите животное";
  if (code == "es") return "Seleccione animal";
  if (code == "fr") return "Sélectionner un animal";
  if (code == "de") return "Tier auswählen";
  if (code == "hi") return "जानवर का चयन करें";
  if (code == "fi") return "pumili ng hayop";
  if (code == "in") return "pilih binatang";
  return "Select animal";
}

// The texts of the grown-ups' gate and of the house adverts, by language.
struct LngTexts {
  std::string_view code;
  const char* gateTitle;
  const char* gateHint;
  const char* otherGames;  // the house adverts' title
  const char* playOn;      // the full-screen advert's button back to the game
  // The header's questions of the catalogue quizzes: by sound, by name ("%s" is the animal's
  // name) and by picture.
  const char* whoSays;
  const char* whereIs;
  const char* whoInPicture;
};
constexpr std::array<LngTexts, 8> kTexts = {{
    {"ru", "Для взрослых", "Чтобы продолжить, наберите ответ", "Наши другие игры для детей",
     "Играть дальше", "Кто так говорит?", "Где %s?", "Кто на картинке?"},
    {"en", "For grown-ups", "To go on, type the answer", "Our other games for kids", "Keep playing",
     "Who says this?", "Where is the %s?", "Who is in the picture?"},
    {"es", "Para adultos", "Para continuar, escriba la respuesta",
     "Nuestros otros juegos para niños", "Seguir jugando", "¿Quién hace este sonido?", "Busca: %s",
     "¿Qué animal hay en la foto?"},
    {"fr", "Pour les adultes", "Pour continuer, tapez la réponse", "Nos autres jeux pour enfants",
     "Continuer à jouer", "Qui fait ce bruit ?", "Trouve : %s", "Quel animal est sur l'image ?"},
    {"de", "Für Erwachsene", "Zum Fortfahren die Antwort eintippen",
     "Unsere anderen Spiele für Kinder", "Weiterspielen", "Wer macht dieses Geräusch?", "Finde: %s",
     "Welches Tier ist auf dem Bild?"},
    {"hi", "बड़ों के लिए", "आगे बढ़ने के लिए उत्तर लिखें", "बच्चों के लिए हमारे दूसरे खेल", "खेलते रहें",
     "यह आवाज़ किसकी है?", "%s कहाँ है?", "तस्वीर में कौन है?"},
    {"fi", "Para sa matatanda", "Upang magpatuloy, i-type ang sagot",
     "Iba pa naming laro para sa mga bata", "Maglaro pa", "Kaninong tunog ito?", "Nasaan ang %s?",
     "Anong hayop ang nasa larawan?"},
    {"in", "Untuk orang dewasa", "Untuk melanjutkan, ketik jawabannya",
     "Permainan kami lainnya untuk anak-anak", "Lanjut bermain", "Suara siapa ini?", "Di mana %s?",
     "Hewan apa di gambar ini?"},
}};

constexpr const char* kRate5Ru = "ПОСТАВИТЬ 5 ЗВЕЗД";
constexpr const char* kRate5En = "PLEASE RATE 5";

}  // namespace

void Controller::ChangeLng(std::string_view lng_button) {
  if (PnLng) PnLng->setActive(false);
  std::string_view code = "en";
  for (std::string_view c : {"ru", "es", "de", "fr", "hi", "fi", "in"})
    if (lng_button.find(c) != std::string_view::npos) {
      code = c;
      break;
    }
  auto writePrompt = [&] { setText(NamePesnia, prompt(lng)); };
  auto flag = [&](int n) { setPicture(ButLng, sprite(static_cast<std::size_t>(n))); };
  auto russianTexts = [&] {
    setText(TextExit1, "ВЫЙТИ");
    setText(TextExit2, "ВЫЙТИ");
    setText(TextExit3,
            "Игра полностью бесплатная. Если Вам понравились игра, поставьте 5 звезд. Спасибо и "
            "счастья Вашим деткам!");
    setText(TextRate, kRate5Ru);
  };
  auto englishTexts = [&] {
    setText(TextExit1, "EXIT");
    setText(TextExit2, "EXIT");
    setText(
        TextExit3,
        "The game is full free. If you like the game, put 5 stars. Thanks and happiness to your "
        "kids!");
    setText(TextRate, kRate5En);
  };
  auto showStart2 = [&] {
    if (Pn_Start2) Pn_Start2->setActive(true);
  };
  if (code == "ru") {
    lng = "ru";
    showStart2();
    PlaySnd("Victory");
    russianTexts();
    writePrompt();
    flag(8);
    lngchetchik = 0;
    writeLngTexts();
    return;
  }
  if (code == "en") {
    PlaySnd("Victory");
    setText(TextRate2b, "Please rate the game. Write what to add in the game. Thanks!");
    englishTexts();
    lng = "en";
    StartGame();
    writePrompt();
    flag(9);
    lngchetchik = 1;
    writeLngTexts();
    return;
  }
  // The other six languages share one order of steps; their positions follow the panel.
  struct Row {
    std::string_view code;
    int position, flag;
  };
  static constexpr std::array<Row, 6> rows = {
      {{"es", 2, 10}, {"de", 3, 12}, {"fr", 4, 11}, {"hi", 5, 13}, {"fi", 6, 15}, {"in", 7, 14}}};
  for (const Row& r : rows) {
    if (r.code != code) continue;
    lngchetchik = r.position;
    lng = std::string(r.code);
    showStart2();
    StartGame();
    PlaySnd("Victory");
    englishTexts();
    writePrompt();
    flag(r.flag);
  }
  writeLngTexts();
}

void Controller::NewChangeLng() {
  chey_i = 100;
  StopAllCoroutines();
  if (ButAnimRandom) ButAnimRandom->enabled = false;  // the random sequence ends with them
  lngchetchik = lngchetchik + 1 == 8 ? 0 : lngchetchik + 1;
  const CycleEntry& e = kCycle[static_cast<std::size_t>(lngchetchik)];
  lng = e.code;
  const bool ru = lng == "ru";
  setText(TextExit1, ru ? "ВЫЙТИ" : "EXIT");
  setText(TextExit2, ru ? "ВЫЙТИ" : "EXIT");
  if (ru)
    setText(TextExit3,
            "Игра полностью бесплатная. Если Вам понравились игра, поставьте 5 звезд, Ваш отзыв "
            "лучшая оплата.Спасибо и счастья Вашим деткам!");
  else if (lng == "en" || lng == "es")
    setText(
        TextExit3,
        "The game is full free! \n If you like the game,\n put 5 stars. Thanks and happiness to "
        "your kids!");
  else
    setText(TextExit3,
            "The game is full free! \n If you like the game, \n put 5 stars. Thanks and happiness "
            "to your kids!");
  setText(TextRate, ru ? "ПОСТАВИТЬ 5 звезд" : kRate5En);
  setText(NamePesnia, prompt(lng));
  setPicture(ButLng, sprite(static_cast<std::size_t>(e.flag)));
  if (!ru) PlaySnd(lng);
  writeLngTexts();
  StartPageBuild(bc);
}

const char* Controller::selectPrompt(std::string_view code) {
  return prompt(code);
}

std::string Controller::questionText() const {
  const LngTexts* t = &kTexts[1];
  for (const LngTexts& e : kTexts)
    if (e.code == lng) t = &e;
  switch (asking_) {
    case Asking::Sound:
      return t->whoSays;
    case Asking::Picture:
      return t->whoInPicture;
    case Asking::Name: {
      const bool known = chey_i >= 0 && chey_i < static_cast<int>(questions.size());
      std::string text = t->whereIs;
      const std::string name =
          known ? nameFor(questions[static_cast<std::size_t>(chey_i)], lng) : std::string("?");
      if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
      return text;
    }
    case Asking::None:
      break;
  }
  return {};
}

void Controller::writeLngTexts() {
  const LngTexts* t = &kTexts[1];
  for (const LngTexts& e : kTexts)
    if (e.code == lng) t = &e;
  setText(GateTitle, t->gateTitle);
  setText(GateHint, t->gateHint);
  setText(AdBanner_Text, t->otherGames);
  setText(AdFull_Title, t->otherGames);
  setText(AdFull_Play_Text, t->playOn);
  // The scene's own labels, titles and hints.
  eng::translateTexts(gameObject().scene(), lng);
}

void Controller::ShowLng() {
  if (PnLng) PnLng->setActive(true);
}

void Controller::ChangeStart() {
  if (Pn_Start2) Pn_Start2->setActive(true);
  PlaySnd("Victory");
}

}  // namespace game
