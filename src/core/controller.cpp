// The controller's life cycle, its timed routines, its scene entry and its operation table.
#include "core/controller.h"

#include <cctype>
#include <functional>
#include <map>

#include "platform/engine/numbers.h"

namespace game {

namespace {

bool toInt(std::string_view s, int& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return eng::parseWhole(s, out);
}

// Splits at the first space after the leading ones, so " 12 3" gives 12 and 3. More spaces in
// between do no harm because toInt trims each part. "5 " is refused since its second part is
// empty, though a has been written by then.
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
    // The code is cut at the separator and not after two letters, so "fil-PH" gives "fil", a value
    // the start-up sequence tests for.
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    // The cast to unsigned char is required: tolower is undefined for a negative char other than
    // EOF.
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

// The routine table: each routine's name, how it is made, and whether it is the sleep timer's.
struct NamedRoutine {
  Controller::Coroutine which;
  std::string_view name;
  eng::Routine (Controller::*make)();
  bool timer;
};

using C = Controller::Coroutine;
constexpr NamedRoutine kRoutines[] = {
    {C::PlayAnimal, "PlaySndPesnia", &Controller::playAnimal, false},
    {C::RandomPlay, "PlaySndPesnia2", &Controller::beginRandomPlay, false},
    {C::WhereIsIt, "Start_UgadaiNew", &Controller::askFirstWhereIs, false},
    {C::RightAnswer, "Prava", &Controller::rightAnswer, false},
    {C::WrongAnswer, "Neprav", &Controller::wrongAnswer, false},
    {C::SoundQuestion, "Start_UgadaiZvukIE", &Controller::poseSoundQuestion, false},
    {C::PictureQuestion, "Start_UgadaiKartinkuIE", &Controller::posePictureQuestion, false},
    {C::Night, "Night", &Controller::countDown, true},
};

// The table lists every handle once, in the handles' order, so that a handle indexes it.
constexpr bool inHandleOrder() {
  std::size_t i = 0;
  for (const auto& r : kRoutines)
    if (static_cast<std::size_t>(r.which) != i++) return false;
  return i == static_cast<std::size_t>(C::Night) + 1;
}
static_assert(inHandleOrder(), "kRoutines lists every Controller::Coroutine in order");

const NamedRoutine& routine(Controller::Coroutine c) {
  return kRoutines[static_cast<std::size_t>(c)];
}

const NamedRoutine* routineNamed(std::string_view name) {
  for (const auto& r : kRoutines)
    if (r.name == name) return &r;
  return nullptr;
}

using Op = std::function<bool(Controller&, std::string_view)>;

// Wraps a controller method without arguments as a table entry. The method is a template argument,
// so the lambda captures nothing.
template <void (Controller::*F)()>
Op plain() {
  return [](Controller& g, std::string_view arg) {
    // A stray argument makes the operation fail before the method is called, and invoke passes
    // that false on.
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
      {"LeftPesni", plain<&Controller::leftArrow>()},
      {"RightPesni", plain<&Controller::rightArrow>()},
      {"Random", plain<&Controller::shuffleCatalogue>()},
      {"ClickAnimal", plain<&Controller::touchCardPicture>()},
      {"Povtori", plain<&Controller::repeatQuestion>()},
      {"ShowPesnia", plain<&Controller::showInformation>()},
      {"StartPesnia", plain<&Controller::restartPlayback>()},
      {"Stop", plain<&Controller::playOrStop>()},
      {"Stopik", plain<&Controller::stopPlayback>()},
      {"SndRandom", plain<&Controller::playRandom>()},
      {"StartProverkaNew", plain<&Controller::openWhereIsIt>()},
      {"StartProv1", plain<&Controller::whereIsItByName>()},
      {"StartProv2", plain<&Controller::whereIsItBySound>()},
      {"ProverkaColor",
       [](Controller& g, std::string_view a) {
         int animal = 0, button = 0;
         if (!twoInts(a, animal, button)) return false;
         g.judgeAnswer(animal, button);
         return true;
       }},
      {"Start_UgadaiZvuk",
       [](Controller& g, std::string_view a) {
         int mode = 0;
         if (!toInt(a, mode)) return false;
         g.guessSound(mode);
         return true;
       }},
      {"Start_UgadaiKartinku", plain<&Controller::guessPicture>()},
      {"NoSpaun", plain<&Controller::leaveCardMode>()},
      {"LeaveQuiz", plain<&Controller::LeaveQuiz>()},
      {"Speed", plain<&Controller::stepSpeed>()},
      {"SndBad", plain<&Controller::slower>()},
      {"SndNormal", plain<&Controller::normalSpeed>()},
      {"SndFast", plain<&Controller::faster>()},
      {"SndLoop", plain<&Controller::toggleLoop>()},
      {"ClickPlivi", plain<&Controller::clickOnly>()},
      {"TimerOn", plain<&Controller::startTimer>()},
      {"TimerOFF", plain<&Controller::stopTimer>()},
      {"ShowTimer", plain<&Controller::showTimer>()},
      {"EndNight", plain<&Controller::askToEndNight>()},
      {"Play_ReklamaMini", plain<&Controller::showBanner>()},
      {"Play_ReklamaBig", plain<&Controller::showFullScreenAdvert>()},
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

eng::RoutineId Controller::StartCoroutine(Coroutine c) {
  const NamedRoutine& r = routine(c);
  return engine().routines().start(r.timer ? timerOwner() : this, (this->*r.make)(), r.name, true);
}

bool Controller::startNamed(std::string_view name) {
  const NamedRoutine* r = routineNamed(name);
  if (r) StartCoroutine(r->which);
  return r != nullptr;
}

void Controller::StopCoroutine(Coroutine c) {
  const NamedRoutine& r = routine(c);
  engine().routines().stop(r.timer ? timerOwner() : this, r.name);
}

void Controller::StopAllCoroutines() {
  engine().routines().stopAll(this);
  // A page build cut short would otherwise leave the catalogue marked as building, and every
  // later touch on an animal would play nothing.
  catalogue.building = false;
}

/* ENGINE HOOKS */

// The catalogue is read as soon as the controller wakes, before any object of the scene starts:
// a data file that cannot be used stops the game before the advert and analytics services
// start. The start-up sequence then finds the records in place.
void Controller::Awake() {
  // The result can be ignored here because LoadJson has already reported a failure to the engine,
  // and boot asks the engine about it after loading the scene.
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
  if (catalogue.records.empty() && !LoadJson()) return;
  voice::loadAll(*this);
  sequencer.firstPlay = true;
  quizzes.question = QuizState::kNoQuestion;
  if (Pn_Start) Pn_Start->setActive(false);
  if (Pn_game) Pn_game->setActive(false);
  sequencer.sounding = false;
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
  if (sleepTimer.night) {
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
  if (sleepTimer.night && op != "EndNight" && op.rfind("Gate", 0) != 0)
    return it != ops.end() || routineNamed(op);
  if (startNamed(op)) return true;
  return it != ops.end() && it->second(*this, arg);
}

/* HELPERS */

const eng::Color& Controller::palette(std::size_t i) const {
  // Static because a reference to it is returned and has to outlive the call.
  static const eng::Color white{};
  return i < colorar.size() ? colorar[i] : white;
}

eng::PictureRef Controller::sprite(std::size_t i) const {
  // An index past the end gives a null picture. A negative int passed in turns into a huge
  // std::size_t and ends up here as well.
  return i < buttonSprites.size() ? buttonSprites[i] : nullptr;
}

void Controller::setText(eng::GameObject* o, std::string_view text) {
  if (!o) return;
  if (auto* t = o->get<eng::Text>()) t->text = std::string(text);
}

std::string Controller::textOf(const eng::GameObject* o) {
  const auto* t = o ? o->get<eng::Text>() : nullptr;
  // A missing object, an object without a text element and an empty text all give the same empty
  // string.
  return t ? t->text : std::string();
}

void Controller::setPicture(eng::GameObject* o, eng::PictureRef p) {
  if (!o) return;
  // A null picture is stored like any other, so it replaces the one shown before.
  if (auto* im = o->get<eng::Image>()) im->picture = std::move(p);
}

eng::PictureRef Controller::picture(std::string_view name) const {
  return engine().resources().picture(name);
}

void Controller::tintChild(eng::GameObject* button, std::size_t child, const eng::Color& c) {
  // A missing button or child is passed over silently, so callers need not check first.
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
