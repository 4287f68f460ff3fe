// The controller's life cycle, its timed routines, its scene entry and its operation table.
#include "core/controller.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>

namespace game {

namespace {

bool toInt(std::string_view s, int& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool twoInts(std::string_view s, int& a, int& b) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  const auto sp = s.find(' ');
  if (sp == std::string_view::npos) return false;
  return toInt(s.substr(0, sp), a) && toInt(s.substr(sp + 1), b);
}

// The two-letter language of a system language as a device may report it: "ru", "RU", "ru-RU",
// "ru_RU.UTF-8" all give "ru".
std::string languageCode(std::string_view sys) {
  std::string code;
  for (char c : sys) {
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

// The routines StartCoroutine starts by name.
bool routineName(std::string_view op) {
  for (std::string_view n : {"PlaySndPesnia", "PlaySndPesnia2", "Start_UgadaiNew", "Prava",
                             "Neprav", "Start_UgadaiZvukIE", "Start_UgadaiKartinkuIE", "Night"})
    if (op == n) return true;
  return false;
}

using Op = std::function<bool(Controller&, std::string_view)>;

template <void (Controller::*F)()>
Op plain() {
  return [](Controller& g, std::string_view arg) {
    if (!arg.empty()) return false;
    (g.*F)();
    return true;
  };
}

template <void (*F)(Controller&)>
Op plain() {
  return [](Controller& g, std::string_view arg) {
    if (!arg.empty()) return false;
    F(g);
    return true;
  };
}

const std::map<std::string, Op, std::less<>>& operations() {
  static const std::map<std::string, Op, std::less<>> ops = {
      {"PlaySnd",
       [](Controller& g, std::string_view a) {
         g.PlaySnd(a);
         return true;
       }},
      {"LoadJson",
       [](Controller& g, std::string_view a) { return a.empty() && (g.LoadJson(), true); }},
      {"ChangeLng",
       [](Controller& g, std::string_view a) {
         g.ChangeLng(a);
         return true;
       }},
      {"NewChangeLng", plain<&Controller::NewChangeLng>()},
      {"ShowLng", plain<&Controller::ShowLng>()},
      {"ChangeStart", plain<&Controller::ChangeStart>()},
      {"ButDown", plain<&Controller::ButDown>()},
      {"ButUp", plain<&Controller::ButUp>()},
      {"ExitRate", plain<&Controller::ExitRate>()},
      {"ButtonRate", plain<&Controller::ButtonRate>()},
      {"ButtonRateExit", plain<&Controller::ButtonRateExit>()},
      {"Exit", plain<&Controller::Exit>()},
      {"onOpenWeb",
       [](Controller& g, std::string_view a) {
         g.onOpenWeb(a);
         return true;
       }},
      {"GateKey",
       [](Controller& g, std::string_view a) {
         int d = 0;
         if (!toInt(a, d)) return false;
         g.GateKey(d);
         return true;
       }},
      {"GateClose", plain<&Controller::GateClose>()},
      {"GateOk", plain<&Controller::GateOk>()},
      {"GateErase", plain<&Controller::GateErase>()},
      {"StartGame", plain<&Controller::StartGame>()},
      {"LeftPesni", plain<&Controller::LeftPesni>()},
      {"RightPesni", plain<&Controller::RightPesni>()},
      {"Random", plain<&Controller::Random>()},
      {"ClickAnimal", plain<&Controller::ClickAnimal>()},
      {"Povtori", plain<&Controller::Povtori>()},
      {"ShowPesnia", plain<&Controller::ShowPesnia>()},
      {"StartPesnia", plain<&Controller::StartPesnia>()},
      {"Stop", plain<&Controller::Stop>()},
      {"Stopik", plain<&Controller::Stopik>()},
      {"SndRandom", plain<&Controller::SndRandom>()},
      {"StartProverkaNew", plain<&Controller::StartProverkaNew>()},
      {"StartProv1", plain<&Controller::StartProv1>()},
      {"StartProv2", plain<&Controller::StartProv2>()},
      {"ProverkaColor",
       [](Controller& g, std::string_view a) {
         int animal = 0, button = 0;
         if (!twoInts(a, animal, button)) return false;
         g.ProverkaColor(animal, button);
         return true;
       }},
      {"Start_UgadaiZvuk",
       [](Controller& g, std::string_view a) {
         int t = 0;
         if (!toInt(a, t)) return false;
         g.Start_UgadaiZvuk(t);
         return true;
       }},
      {"Start_UgadaiKartinku", plain<&Controller::Start_UgadaiKartinku>()},
      {"NoSpaun", plain<&Controller::NoSpaun>()},
      {"LeaveQuiz", plain<&Controller::LeaveQuiz>()},
      {"Speed", plain<&Controller::Speed>()},
      {"SndBad", plain<&Controller::SndBad>()},
      {"SndNormal", plain<&Controller::SndNormal>()},
      {"SndFast", plain<&Controller::SndFast>()},
      {"SndLoop", plain<&Controller::SndLoop>()},
      {"ClickPlivi", plain<&Controller::ClickPlivi>()},
      {"TimerOn", plain<&Controller::TimerOn>()},
      {"TimerOFF", plain<&Controller::TimerOFF>()},
      {"ShowTimer", plain<&Controller::ShowTimer>()},
      {"EndNight", plain<&Controller::EndNight>()},
      {"Play_ReklamaMini", plain<&Controller::Play_ReklamaMini>()},
      {"Play_ReklamaBig", plain<&Controller::Play_ReklamaBig>()},
      {"OpenVoice",
       [](Controller& g, std::string_view a) {
         const auto word = a.empty() ? VoiceWord::Name : voice::wordNamed(a);
         if (!word) return false;
         voice::open(g, *word);
         return true;
       }},
      {"NextVoiceWord", plain<&voice::nextWord>()},
      {"PrevVoiceWord", plain<&voice::previousWord>()},
      {"RecordVoice", plain<&voice::record>()},
      {"StopVoice", plain<&voice::stop>()},
      {"ListenVoice", plain<&voice::listen>()},
      {"KeepVoice", plain<&voice::keep>()},
      {"DiscardVoice", plain<&voice::discard>()},
      {"DeleteVoice", plain<&voice::remove>()},
      {"DeleteAllVoices", plain<&voice::removeAll>()},
      {"CloseVoice", plain<&voice::close>()},
      {"BuildCat",
       [](Controller& g, std::string_view a) {
         int page = 0;
         if (!toInt(a, page)) return false;
         g.StartPageBuild(page);
         return true;
       }},
  };
  return ops;
}

}  // namespace

Controller::~Controller() {
  engine().routines().stopAll(this);
  engine().routines().stopAll(timerOwner());
}

/* ROUTINES */

bool Controller::StartCoroutine(std::string_view name) {
  auto& r = engine().routines();
  if (name == "PlaySndPesnia") return r.start(this, PlaySndPesnia(), name, true), true;
  if (name == "PlaySndPesnia2") return r.start(this, PlaySndPesnia2(), name, true), true;
  if (name == "Start_UgadaiNew") return r.start(this, Start_UgadaiNew(), name, true), true;
  if (name == "Prava") return r.start(this, Prava(), name, true), true;
  if (name == "Neprav") return r.start(this, Neprav(), name, true), true;
  if (name == "Start_UgadaiZvukIE") return r.start(this, Start_UgadaiZvukIE(), name, true), true;
  if (name == "Start_UgadaiKartinkuIE")
    return r.start(this, Start_UgadaiKartinkuIE(), name, true), true;
  if (name == "Night") return r.start(timerOwner(), Night(), name, true), true;
  return false;
}

eng::RoutineId Controller::StartCoroutine(eng::Routine r, std::string_view name) {
  return engine().routines().start(this, std::move(r), name, false);
}

void Controller::StopCoroutine(std::string_view name) {
  engine().routines().stop(this, name);
  engine().routines().stop(timerOwner(), name);
}

void Controller::StopAllCoroutines() {
  engine().routines().stopAll(this);
  // A page build cut short would otherwise leave the catalogue marked as building, and every
  // later touch on an animal would play nothing.
  buildcat = false;
}

/* ENGINE HOOKS */

// The catalogue is read as soon as the controller wakes, before any object of the scene starts:
// a data file that cannot be used stops the game before the advert and analytics services
// start. The start-up sequence then finds the records in place.
void Controller::Awake() {
  LoadJson();
}

void Controller::Start() {
  // The start-up sequence, once, before the first frame is shown. The texts come from the
  // composition root (game::boot reads texts.json); without them the game cannot speak.
  if (!texts_) {
    engine().fail("the game's texts were not given (texts.json)");
    return;
  }
  if (engine().prefs().getInt("rate", 0) == 1 && buttonrate) buttonrate->setActive(false);
  engine().device().keepScreenAwake();
  if (questions.empty() && !LoadJson()) return;
  voice::loadAll(*this);
  bfirststart = true;
  chey_i = 100;
  if (Pn_Start) Pn_Start->setActive(false);
  if (Pn_game) Pn_game->setActive(false);
  bsound = false;
  const std::string sys = languageCode(engine().device().systemLanguage());
  // The game starts in Russian on a Russian, Ukrainian, Belarusian or Latvian device and in
  // English on any other; the greeting speaks the device's language when it is one of the eight.
  const bool russian = sys == "ru" || sys == "uk" || sys == "be" || sys == "lv";
  std::string greet = russian ? std::string("ru") : sys;
  if (sys == "fil" || sys == "tl") greet = "fi";
  if (sys == "id" || sys == "in") greet = "in";
  if (sys == "fi") greet = "en";  // Finnish, not Filipino
  setText(gameObject().scene().find("Text_Begin"), greeting(greet));
  lng = russian ? "ru" : "en";
  writeLngTexts();
  tellLanguage();
  // A game locked when it was left starts locked.
  if (engine().prefs().getInt("lock", 0) == 1) lockNow(false);
}

void Controller::Update() {
  voice::poll(*this);
  if (engine().input().backDown()) onBack();
  syncQuizHeader();
  if (gate.pausedUntil > 0) syncGatePause();
}

// The back key closes what is open on top first: the grown-ups' gate (also while the game is
// locked), a dialog or the animal card, each as its close control would; only with nothing open
// does it offer the exit (drawn over everything). While the game is locked it does nothing else.
// A panel without a close control (the language panel, left only by choosing) is no dialog to
// close: there too the key offers the exit.
void Controller::onBack() {
  if (Pn_Gate && Pn_Gate->activeInHierarchy()) {
    closeGate();
    return;
  }
  // At night and in a locked game the way out goes through the gate: a grown-up who passes it
  // ends the night, or unlocks and is offered the exit.
  if (night_) {
    openGate(GateFor::Night);
    return;
  }
  if (locked()) {
    openGate(GateFor::Leave);
    return;
  }
  if (eng::GameObject* top = engine().modals().topOpen()) {
    const auto* m = top->get<eng::Modal>();
    eng::GameObject* close = m ? m->close.get() : nullptr;
    auto* b = close && close->activeInHierarchy() ? close->get<eng::Button>() : nullptr;
    if (b && b->hasBindings()) {
      b->click();
      return;
    }
  }
  if (Pn_Exit) Pn_Exit->setActive(true);
}

bool Controller::invoke(std::string_view op, std::string_view arg) {
  const auto& ops = operations();
  auto it = ops.find(op);
  // At night only the way to the gate and the gate itself answer: every other control is silent.
  if (night_ && op != "EndNight" && op.rfind("Gate", 0) != 0)
    return it != ops.end() || routineName(op);
  if (StartCoroutine(op)) return true;
  return it != ops.end() && it->second(*this, arg);
}

/* HELPERS */

const eng::Color& Controller::palette(std::size_t i) const {
  static const eng::Color white{};
  return i < colorar.size() ? colorar[i] : white;
}

eng::PictureRef Controller::sprite(std::size_t i) const {
  return i < buttonSprites.size() ? buttonSprites[i] : nullptr;
}

void Controller::setText(eng::GameObject* o, std::string_view text) {
  if (!o) return;
  if (auto* t = o->get<eng::Text>()) t->text = std::string(text);
}

std::string Controller::textOf(const eng::GameObject* o) {
  const auto* t = o ? o->get<eng::Text>() : nullptr;
  return t ? t->text : std::string();
}

void Controller::setPicture(eng::GameObject* o, eng::PictureRef p) {
  if (!o) return;
  if (auto* im = o->get<eng::Image>()) im->picture = std::move(p);
}

eng::PictureRef Controller::picture(std::string_view name) const {
  return engine().resources().picture(name);
}

void Controller::tintChild(eng::GameObject* button, std::size_t child, const eng::Color& c) {
  eng::GameObject* o = button ? button->child(child) : nullptr;
  if (!o) return;
  if (auto* im = o->get<eng::Image>()) im->color = c;
}

void Controller::setAn(eng::GameObject* o, bool an) {
  if (!o) return;
  if (auto* a = o->get<eng::Animation>()) a->an = an;
}

/* SCENE ENTRY */

std::unique_ptr<eng::Component> Controller::load(const eng::JsonNode& n, eng::SceneLinker& link) {
  auto gm = std::make_unique<Controller>();
  auto obj = [&](const char* name) { return link.object(name); };
  auto text = [&](const char* name) -> eng::Text* {
    eng::GameObject* o = link.object(name);
    eng::Text* t = o ? o->get<eng::Text>() : nullptr;
    if (o && !t) link.error(std::string("'") + name + "' needs a text element");
    return t;
  };
  gm->buttonrate = obj("buttonrate");
  gm->soundman = obj("soundman");
  if (auto* o = obj("Img_Pesni")) gm->Img_Pesni = o->get<eng::Image>();
  gm->Text_Pesni = text("Text_Pesni");
  gm->Text_TImer1 = text("Text_TImer1");
  gm->Text_TImer2 = text("Text_TImer2");
  if (auto* o = obj("InputText")) gm->InputText = o->get<eng::InputField>();
  gm->Pn_Pesni = obj("Pn_Pesni");
  gm->Pn_Start = obj("Pn_Start");
  gm->Pn_Start2 = obj("Pn_Start2");
  gm->Pn_Timer = obj("Pn_Timer");
  gm->BlockText = obj("BlockText");
  gm->Pn_Block = obj("Pn_Block");
  gm->Pn_Block2 = obj("Pn_Block2");
  gm->Pn_Rate = obj("Pn_Rate");
  gm->Pn_Vibor = obj("Pn_Vibor");
  if (auto* o = obj("ButAnimRandom")) gm->ButAnimRandom = o->get<eng::Animation>();
  gm->mybg = obj("mybg");
  gm->audio_src = link.audio("audio_src");
  gm->music_src = link.audio("music_src");
  gm->prefab_cat = link.templ("prefab_cat");
  gm->NamePesnia = obj("NamePesnia");
  gm->level_roditel = obj("level_roditel");
  gm->sharik = link.templ("sharik");
  gm->Pn_game = obj("Pn_game");
  gm->Pn_Exit = obj("Pn_Exit");
  gm->Bt1 = obj("Bt1");
  gm->Bt2 = obj("Bt2");
  gm->Bt4 = obj("Bt4");
  gm->PnAnimal = obj("PnAnimal");
  gm->PnAnimal_Image = obj("PnAnimal_Image");
  gm->PnAnimal_Text = obj("PnAnimal_Text");
  gm->SpeedButton = obj("SpeedButton");
  gm->PnProverNew = obj("PnProverNew");
  gm->WinText = obj("WinText");
  gm->VoprosText = obj("VoprosText");
  gm->WinImage = obj("WinImage");
  gm->Vopros = obj("Vopros");
  for (const char* name : {"ImProv0", "ImProv1", "ImProv2", "ImProv3"})
    gm->ImProv.push_back(obj(name));
  gm->PnLng = obj("PnLng");
  gm->TextRate = obj("TextRate");
  gm->TextExit1 = obj("TextExit1");
  gm->TextExit2 = obj("TextExit2");
  gm->TextExit3 = obj("TextExit3");
  gm->TextRate2b = obj("TextRate2b");
  gm->ButLng = obj("ButLng");
  gm->Pn_Gate = obj("Pn_Gate");
  gm->GateTitle = obj("GateTitle");
  gm->GateHint = obj("GateHint");
  gm->GateSum = obj("GateSum");
  gm->GateAnswer = obj("GateAnswer");
  gm->Pn_Voice = obj("Pn_Voice");
  gm->VoiceTitle = obj("VoiceTitle");
  gm->VoiceName = obj("VoiceName");
  gm->VoiceStatus = obj("VoiceStatus");
  gm->ButVoiceRecord = obj("ButVoiceRecord");
  gm->ButVoiceStop = obj("ButVoiceStop");
  gm->ButVoiceListen = obj("ButVoiceListen");
  gm->ButVoiceKeep = obj("ButVoiceKeep");
  gm->ButVoiceDiscard = obj("ButVoiceDiscard");
  gm->ButVoiceDelete = obj("ButVoiceDelete");
  gm->ButVoiceDeleteAll = obj("ButVoiceDeleteAll");
  gm->VoiceWords = obj("VoiceWords");
  gm->ButVoicePrevWord = obj("ButVoicePrevWord");
  gm->ButVoiceNextWord = obj("ButVoiceNextWord");
  gm->AdBanner_Text = obj("AdBanner_Text");
  gm->AdFull_Title = obj("AdFull_Title");
  gm->AdFull_Play_Text = obj("AdFull_Play_Text");
  gm->QuizLeave = obj("QuizLeave");
  gm->Pn_Night = obj("Pn_Night");
  gm->NightText = obj("NightText");
  gm->NightEnd = obj("NightEnd");
  const eng::JsonNode pal = n.member("colorar");
  for (std::size_t i = 0; i < pal.count(); ++i)
    if (auto c = link.color(pal.at(i))) gm->colorar.push_back(*c);
  const eng::JsonNode spr = n.member("buttonSprites");
  for (std::size_t i = 0; i < spr.count(); ++i) {
    auto name = spr.at(i).text();
    gm->buttonSprites.push_back(name && !name->empty() ? link.picture(*name) : nullptr);
  }
  if (gm->colorar.size() < 8) link.error("the palette \"colorar\" needs at least 8 colours");
  if (gm->buttonSprites.size() < 20) link.error("\"buttonSprites\" needs at least 20 entries");
  return gm;
}

}  // namespace game
