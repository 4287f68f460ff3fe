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
  const char* night;     // the night screen after the sleep timer
  const char* gateWait;  // the gate's pause after wrong answers ("%d" is the seconds left)
};
constexpr std::array<LngTexts, 8> kTexts = {{
    {"ru", "Для взрослых", "Чтобы продолжить, наберите ответ", "Наши другие игры для детей",
     "Играть дальше", "Кто так говорит?", "Где %s?", "Кто на картинке?", "Спокойной ночи",
     "Три неверных ответа. Попробуйте снова через %d с"},
    {"en", "For grown-ups", "To go on, type the answer", "Our other games for kids", "Keep playing",
     "Who says this?", "Where is the %s?", "Who is in the picture?", "Good night",
     "Three wrong answers. Try again in %d s"},
    {"es", "Para adultos", "Para continuar, escriba la respuesta",
     "Nuestros otros juegos para niños", "Seguir jugando", "¿Quién hace este sonido?", "Busca: %s",
     "¿Qué animal hay en la foto?", "Buenas noches",
     "Tres respuestas incorrectas. Inténtelo de nuevo en %d s"},
    {"fr", "Pour les adultes", "Pour continuer, tapez la réponse", "Nos autres jeux pour enfants",
     "Continuer à jouer", "Qui fait ce bruit ?", "Trouve : %s", "Quel animal est sur l'image ?",
     "Bonne nuit", "Trois mauvaises réponses. Réessayez dans %d s"},
    {"de", "Für Erwachsene", "Zum Fortfahren die Antwort eintippen",
     "Unsere anderen Spiele für Kinder", "Weiterspielen", "Wer macht dieses Geräusch?", "Finde: %s",
     "Welches Tier ist auf dem Bild?", "Gute Nacht", "Dreimal falsch. Erneut versuchen in %d s"},
    {"hi", "बड़ों के लिए", "आगे बढ़ने के लिए उत्तर लिखें", "बच्चों के लिए हमारे दूसरे खेल", "खेलते रहें",
     "यह आवाज़ किसकी है?", "%s कहाँ है?", "तस्वीर में कौन है?", "शुभ रात्रि",
     "तीन गलत उत्तर। %d सेकंड बाद फिर से कोशिश करें"},
    {"fi", "Para sa matatanda", "Upang magpatuloy, i-type ang sagot",
     "Iba pa naming laro para sa mga bata", "Maglaro pa", "Kaninong tunog ito?", "Nasaan ang %s?",
     "Anong hayop ang nasa larawan?", "Magandang gabi",
     "Tatlong maling sagot. Subukang muli pagkalipas ng %d s"},
    {"in", "Untuk orang dewasa", "Untuk melanjutkan, ketik jawabannya",
     "Permainan kami lainnya untuk anak-anak", "Lanjut bermain", "Suara siapa ini?", "Di mana %s?",
     "Hewan apa di gambar ini?", "Selamat tidur", "Tiga jawaban salah. Coba lagi dalam %d detik"},
}};

constexpr const char* kRate5Ru = "ПОСТАВИТЬ 5 ЗВЕЗД";
constexpr const char* kRate5En = "PLEASE RATE 5";

// The texts of the exit and rating dialogs, the where-is-it quiz's header and the greeting, by
// language. Russian and English keep the exact texts each language operation writes (below).
struct DialogTexts {
  std::string_view code;
  const char* exit;      // TextExit1, TextExit2
  const char* rateNote;  // TextExit3
  const char* rate;      // TextRate
  const char* rateAsk;   // TextRate2b
  const char* where;     // Vopros
  const char* greeting;  // Text_Begin
};
constexpr std::array<DialogTexts, 8> kDialogs = {{
    {"ru", "ВЫЙТИ",
     "Игра полностью бесплатная. Если Вам понравилась игра, поставьте 5 звезд. Спасибо и "
     "счастья Вашим деткам!",
     kRate5Ru, "Пожалуйста, оцените игру. Напишите, что добавить в игру. Спасибо!", "Где?",
     "Игру сделал \nсвоей доченьке,\nнадеюсь Вашим\nдеткам тоже\nпонравится!\n\n "
     "<color=yellow>ВЫБЕРИТЕ ЯЗЫК</color>"},
    {"en", "EXIT",
     "The game is full free. If you like the game, put 5 stars. Thanks and happiness to your "
     "kids!",
     kRate5En, "Please rate the game. Write what to add in the game. Thanks!", "Where?",
     "I made this game\n for my kids and hope yours are gonna love it too!\t\n\n "
     "<color=yellow>\nChoose language:</color>"},
    {"es", "SALIR",
     "¡El juego es totalmente gratis! Si te gusta, ponle 5 estrellas. ¡Gracias y felicidad "
     "para tus niños!",
     "VALORAR CON 5", "Por favor, valora el juego. Escribe qué le añadirías. ¡Gracias!", "¿Dónde?",
     "Hice este juego para mis hijos\n¡y espero que a los tuyos también les encante!\n\n "
     "<color=yellow>Elige el idioma:</color>"},
    {"fr", "QUITTER",
     "Le jeu est entièrement gratuit ! Si vous l'aimez, donnez-lui 5 étoiles. Merci et bonheur "
     "à vos enfants !",
     "NOTER 5 ÉTOILES", "Merci de noter le jeu. Écrivez-nous ce qu'il faudrait y ajouter. Merci !",
     "Où ?",
     "J'ai fait ce jeu pour mes enfants\net j'espère que les vôtres l'aimeront aussi !\n\n "
     "<color=yellow>Choisissez la langue :</color>"},
    {"de", "BEENDEN",
     "Das Spiel ist völlig kostenlos! Wenn es Ihnen gefällt, geben Sie ihm 5 Sterne. Danke und "
     "viel Freude für Ihre Kinder!",
     "MIT 5 STERNEN BEWERTEN",
     "Bitte bewerten Sie das Spiel. Schreiben Sie uns, was noch hinein soll. Danke!", "Wo?",
     "Ich habe dieses Spiel für meine Kinder gemacht\nund hoffe, dass es Ihren auch gefällt!\n\n "
     "<color=yellow>Sprache wählen:</color>"},
    {"hi", "बाहर निकलें",
     "यह खेल पूरी तरह मुफ़्त है! अगर आपको खेल पसंद आए, तो 5 स्टार दें। धन्यवाद, आपके बच्चों को "
     "ढेर सारी खुशियाँ!",
     "5 स्टार दें", "कृपया खेल को रेटिंग दें। लिखें कि खेल में और क्या जोड़ें। धन्यवाद!", "कहाँ?",
     "मैंने यह खेल अपने बच्चों के लिए बनाया है\nऔर आशा है कि आपके बच्चों को भी पसंद आएगा!\n\n "
     "<color=yellow>भाषा चुनें:</color>"},
    {"fi", "LUMABAS",
     "Ang laro ay ganap na libre! Kung nagustuhan ninyo ito, bigyan ito ng 5 bituin. Salamat, "
     "at kaligayahan sa inyong mga anak!",
     "I-RATE NG 5", "Pakibigyan ng rating ang laro. Isulat kung ano pa ang idadagdag. Salamat!",
     "Nasaan?",
     "Ginawa ko ang larong ito para sa aking mga anak\nat sana magustuhan din ito ng inyong mga "
     "anak!\n\n <color=yellow>Pumili ng wika:</color>"},
    {"in", "KELUAR",
     "Permainan ini sepenuhnya gratis! Jika Anda suka, beri 5 bintang. Terima kasih, semoga "
     "anak-anak Anda bahagia!",
     "BERI NILAI 5",
     "Silakan beri nilai permainan ini. Tulis apa yang perlu ditambahkan. Terima kasih!",
     "Di mana?",
     "Saya membuat permainan ini untuk anak-anak saya\ndan berharap anak-anak Anda juga "
     "menyukainya!\n\n <color=yellow>Pilih bahasa:</color>"},
}};

const LngTexts& lngTexts(std::string_view code) {
  for (const LngTexts& e : kTexts)
    if (e.code == code) return e;
  return kTexts[1];
}

const DialogTexts& dialogs(std::string_view code) {
  for (const DialogTexts& d : kDialogs)
    if (d.code == code) return d;
  return kDialogs[1];
}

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
  // The dialog texts of the language now in `lng`.
  auto dialogTexts = [&] {
    const DialogTexts& d = dialogs(lng);
    setText(TextExit1, d.exit);
    setText(TextExit2, d.exit);
    setText(TextExit3, d.rateNote);
    setText(TextRate, d.rate);
    setText(TextRate2b, d.rateAsk);
  };
  auto showStart2 = [&] {
    if (Pn_Start2) Pn_Start2->setActive(true);
  };
  if (code == "ru") {
    lng = "ru";
    showStart2();
    PlaySnd("Victory");
    dialogTexts();
    writePrompt();
    flag(8);
    lngchetchik = 0;
    writeLngTexts();
    return;
  }
  if (code == "en") {
    PlaySnd("Victory");
    lng = "en";
    dialogTexts();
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
    dialogTexts();
    writePrompt();
    flag(r.flag);
  }
  writeLngTexts();
}

void Controller::NewChangeLng() {
  quizzes.question = QuizState::kNoQuestion;
  StopAllCoroutines();
  if (ButAnimRandom) ButAnimRandom->enabled = false;  // the random sequence ends with them
  lngchetchik = lngchetchik + 1 == 8 ? 0 : lngchetchik + 1;
  const CycleEntry& e = kCycle[static_cast<std::size_t>(lngchetchik)];
  lng = e.code;
  const bool ru = lng == "ru";
  const DialogTexts& d = dialogs(lng);
  setText(TextExit1, d.exit);
  setText(TextExit2, d.exit);
  if (ru)
    setText(TextExit3,
            "Игра полностью бесплатная. Если Вам понравилась игра, поставьте 5 звезд, Ваш отзыв "
            "— лучшая оплата. Спасибо и счастья Вашим деткам!");
  else if (lng == "en")
    setText(
        TextExit3,
        "The game is full free! \n If you like the game,\n put 5 stars. Thanks and happiness to "
        "your kids!");
  else
    setText(TextExit3, d.rateNote);
  setText(TextRate, ru ? "ПОСТАВИТЬ 5 звезд" : d.rate);
  setText(TextRate2b, d.rateAsk);
  setText(NamePesnia, prompt(lng));
  setPicture(ButLng, sprite(static_cast<std::size_t>(e.flag)));
  if (!ru) PlaySnd(lng);
  writeLngTexts();
  StartPageBuild(catalogue.shownPage);
}

const char* Controller::selectPrompt(std::string_view code) {
  return prompt(code);
}

std::string Controller::questionText() const {
  const LngTexts* t = &kTexts[1];
  for (const LngTexts& e : kTexts)
    if (e.code == lng) t = &e;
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
  const LngTexts* t = &lngTexts(lng);
  setText(GateTitle, t->gateTitle);
  setText(GateHint, t->gateHint);
  setText(NightText, t->night);
  // The night screen's way to the gate says whom it is for.
  if (NightEnd) setText(NightEnd->child(0), t->gateTitle);
  setText(AdBanner_Text, t->otherGames);
  setText(AdFull_Title, t->otherGames);
  setText(AdFull_Play_Text, t->playOn);
  // The scene's own labels, titles and hints.
  eng::translateTexts(gameObject().scene(), lng);
}

std::string Controller::gateWaitText(int seconds) const {
  std::string text = lngTexts(lng).gateWait;
  if (const auto at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(seconds));
  return text;
}

const char* Controller::whereTitle(std::string_view code) {
  return dialogs(code).where;
}

const char* Controller::greeting(std::string_view code) {
  return dialogs(code).greeting;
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

void Controller::ShowLng() {
  if (PnLng) PnLng->setActive(true);
}

void Controller::ChangeStart() {
  if (Pn_Start2) Pn_Start2->setActive(true);
  PlaySnd("Victory");
}

}  // namespace game
