// The game controller: the one component that holds the game's state. The scene gives it its
// panels, elements, audio sources, templates, palette and button sprite table; its operations
// are bound to the scene's buttons. Each subsystem defines its operations in its own folder:
//
//   core/       start-up, back key, data file, effect player, languages, lock, rating, exit
//   catalogue/  page builder, animal button and card, playback sequencer
//   quiz/       where-is-it, guess-the-sound and guess-the-picture quizzes
//   bubbles/    leaving card mode (bubbles themselves are Bubble components)
//   player/     speed, loop and the sleep timer
//   core/adverts.cpp  the calls into the advert service, through core/services.h
//   core/voice_recorder.cpp  the family's own recordings of names and words, behind the gate
//   core/gate.cpp  the grown-ups' gate; core/texts.h  the game's texts in every language
//
// The services themselves (services/) stand above the controller: the composition root (game/)
// hands it their port.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gate.h"
#include "core/languages.h"
#include "core/lock_rating.h"
#include "core/texts.h"
#include "core/voice_recorder.h"
#include "platform/engine/engine.h"
#include "platform/engine/inspect.h"
#include "platform/engine/routine.h"
#include "platform/scene/elements.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"

namespace game {

class ServicePort;

class Controller final : public eng::Cloneable<Controller, eng::Behaviour>,
                         public eng::StateReporter {
 public:
  // One animal of the catalogue.
  class AnimalRecord {
   public:
    std::string Question;        // name in Russian
    std::string Question_EN;     // English
    std::string Question_ES;     // Spanish
    std::string Question_FR;     // French
    std::string Question_DE;     // German
    std::string Question_HI;     // Hindi
    std::string Question_FI;     // Filipino
    std::string Question_IN;     // Indonesian
    std::string SoundFile_Name;  // base name of the sounds and name voices under "Music/"
    std::string Image_Name;      // base name of the pictures under "Sprites/"
    std::string Text_Name;       // description text resource
    bool Down = false;           // the selected animal
    bool scrit = false;          // button hidden on its page
  };

  /* FIELDS, in declaration order: scene references, then game state */
  bool bsound = false;
  int TypePesnia = 0;
  int chey_i = 100;
  eng::GameObject* soundman = nullptr;
  float gspeed = 1.0f;
  eng::ObjectRef test;
  eng::Image* Img_Pesni = nullptr;
  eng::Text* Text_Pesni = nullptr;
  eng::Text* Text_TImer1 = nullptr;
  eng::Text* Text_TImer2 = nullptr;
  eng::InputField* InputText = nullptr;
  eng::GameObject* Pn_Pesni = nullptr;
  eng::GameObject* Pn_Start = nullptr;
  eng::GameObject* Pn_Start2 = nullptr;
  eng::GameObject* Pn_Timer = nullptr;
  eng::GameObject* Pn_Vibor = nullptr;
  eng::Animation* ButAnimRandom = nullptr;
  eng::GameObject* mybg = nullptr;
  eng::AudioSource* audio_src = nullptr;
  eng::AudioSource* music_src = nullptr;
  std::vector<AnimalRecord> questions;
  const eng::GameObject* prefab_cat = nullptr;
  eng::GameObject* NamePesnia = nullptr;
  eng::GameObject* level_roditel = nullptr;
  std::vector<eng::PictureRef> buttonSprites;
  int ID2 = 0;
  int TimerSon = 0;
  bool buildcat = false;
  bool bfirststart = true;
  const eng::GameObject* sharik = nullptr;
  eng::GameObject* Pn_game = nullptr;
  eng::TextRef mydata;
  std::vector<eng::Color> colorar;
  eng::ObjectRef Last;
  int page = 0;
  int bc = 1;
  eng::GameObject* Bt1 = nullptr;
  eng::GameObject* Bt2 = nullptr;
  eng::GameObject* Bt4 = nullptr;
  bool spaunimage = false;
  eng::GameObject* PnAnimal = nullptr;
  eng::GameObject* PnAnimal_Image = nullptr;
  eng::GameObject* PnAnimal_Text = nullptr;
  int speed = 0;
  eng::GameObject* SpeedButton = nullptr;
  eng::GameObject* PnProverNew = nullptr;
  eng::GameObject* WinText = nullptr;
  eng::GameObject* VoprosText = nullptr;
  eng::GameObject* WinImage = nullptr;
  eng::GameObject* Vopros = nullptr;
  int countgame = 0;
  int countlost = 0;
  std::vector<eng::GameObject*> ImProv;
  int WinAnimal = 0;
  int WinAnimalID = 0;
  int NajalID = 0;
  int NajalBut = 0;
  int vvvv = 1;
  int kr = 0;
  int reccountik = 0;
  int UZvuk = 0;
  std::vector<int> azbuka2;
  std::vector<int> azbuka22;
  std::vector<int> mas_proverka2;
  int bc_ugadai = 0;

  /* GROWN-UPS AND WORDS (core/): the languages, the child lock, rating and exit, the grown-ups'
     gate and the family's own voice; their scene objects below and in the next sections */
  std::string lng = "en";            // the game's language: the code of one of the texts' languages
  LanguageChoice language;           // the language button's place (core/languages.h)
  ChildLock lock;                    // the child lock's button (core/lock_rating.h)
  GrownUpsGate gate;                 // the grown-ups' gate (core/gate.h)
  VoiceRecorder recorder;            // the family's own voice (core/voice_recorder.h)
  eng::GameObject* PnLng = nullptr;  // the language panel
  eng::GameObject* ButLng = nullptr;     // the language button, showing the language's flag
  eng::GameObject* Pn_Block = nullptr;   // the controls the child lock hides
  eng::GameObject* Pn_Block2 = nullptr;  // more of them
  eng::GameObject* BlockText = nullptr;  // the "hold to lock" hint
  eng::GameObject* Pn_Exit = nullptr;    // the exit dialog
  eng::GameObject* TextExit1 = nullptr;  // its buttons' texts
  eng::GameObject* TextExit2 = nullptr;
  eng::GameObject* TextExit3 = nullptr;   // the rating note on it
  eng::GameObject* Pn_Rate = nullptr;     // the rating dialog
  eng::GameObject* TextRate = nullptr;    // its rating button's text
  eng::GameObject* TextRate2b = nullptr;  // its feedback request
  eng::GameObject* buttonrate = nullptr;  // the rate button (hidden for good once rated)

  /* GROWN-UPS' GATE (core/gate.{h,cpp}) AND THE TEXTS OF THE HOUSE ADVERTS */
  using GateFor = game::GateFor;
  eng::GameObject* Pn_Gate = nullptr;
  eng::GameObject* GateTitle = nullptr;
  eng::GameObject* GateHint = nullptr;
  eng::GameObject* GateSum = nullptr;
  eng::GameObject* GateAnswer = nullptr;
  eng::GameObject* AdBanner_Text = nullptr;
  eng::GameObject* AdFull_Title = nullptr;
  eng::GameObject* AdFull_Play_Text = nullptr;

  /* THE FAMILY'S OWN VOICE (core/voice_recorder.{h,cpp}) */
  // The recorder: a grown-up records the selected animal's name, or one of the game's words (its
  // praise, its reproach, its quiz questions), in the current language, which the game then
  // speaks wherever it says that name or word.
  using VoiceStep = game::VoiceStep;
  using VoiceWord = game::VoiceWord;
  using VoiceAfterGate = game::VoiceAfterGate;
  eng::GameObject* Pn_Voice = nullptr;
  eng::GameObject* VoiceTitle = nullptr;
  eng::GameObject* VoiceName = nullptr;
  eng::GameObject* VoiceStatus = nullptr;
  eng::GameObject* ButVoiceRecord = nullptr;
  eng::GameObject* ButVoiceStop = nullptr;
  eng::GameObject* ButVoiceListen = nullptr;
  eng::GameObject* ButVoiceKeep = nullptr;
  eng::GameObject* ButVoiceDiscard = nullptr;
  eng::GameObject* ButVoiceDelete = nullptr;
  eng::GameObject* ButVoiceDeleteAll = nullptr;
  eng::GameObject* VoiceWords = nullptr;  // every word, those in the family's voice marked
  eng::GameObject* ButVoicePrevWord = nullptr;
  eng::GameObject* ButVoiceNextWord = nullptr;

  /* CORE (core/) */
  // Plays the clip "Music/" + `sm` on the music source, cutting off whatever it was playing.
  void PlaySnd(std::string_view sm);
  // Reads "music.json"; false (after Engine::fail) when the file cannot be used.
  bool LoadJson();
  // The records of catalogue data `text`; nothing (and `error`) when it cannot be used.
  static std::optional<std::vector<AnimalRecord>> readCatalogue(std::string_view text,
                                                                std::string& error);
  // Language panel: picks the language whose code `lng_button` names, writes the dialog texts and
  // the "select animal" prompt, shows its flag and (for every language but Russian) the catalogue.
  void ChangeLng(std::string_view lng_button);
  // Language button: steps to the next language and rebuilds the current page (stops every
  // routine of the game, so also a quiz question and the random sequence; the sleep timer, a
  // routine of its own, runs on).
  void NewChangeLng();
  // Opens the language panel again.
  void ShowLng();
  // Shows the second start screen, with the "Victory" sound.
  void ChangeStart();
  // Lock button pressed: notes the moment and shows the "hold to lock" hint.
  void ButDown();
  // Lock button released: a hold of ChildLock::kHoldSeconds or more hides the controls (the child
  // lock); while locked, such a hold asks the grown-ups' gate, and passing it shows them again.
  void ButUp();
  // Opens the rating dialog (not while the game is locked).
  void ExitRate();
  // Rating answer, once a grown-up passed the gate: remembers for good that the player rated,
  // hides the rate button and opens the game's store page.
  void ButtonRate();
  // Feedback answer, once past the gate: remembers it as ButtonRate does, opens a feedback mail
  // and quits the game.
  void ButtonRateExit();
  // Quits the game at once (not while it is locked).
  void Exit();
  // Opens the link `site` that the button gives, once past the gate.
  void onOpenWeb(std::string_view site);
  // A number key of the grown-ups' gate: one more digit of the answer; a digit beyond the
  // answer's places is a wrong answer.
  void GateKey(int digit);
  // The gate's confirm key: judges what was typed; the gate closes and, when the sum is right,
  // what waited behind it happens.
  void GateOk();
  // The gate's erase key: takes the last digit typed back.
  void GateErase();
  // Closes the gate; what waited behind it does not happen.
  void GateClose();
  // Poses a new sum and shows the gate; `what` runs once the right answer is typed.
  void openGate(GateFor what, std::string_view site = {});
  // The game is locked exactly when the controls of Pn_Block are hidden.
  bool locked() const;
  // Writes the texts of the gate, of the night screen and of the house adverts in the language
  // `lng`.
  void writeLngTexts();
  // The gate's note while it pauses after wrong answers, with the seconds left, in `lng`.
  std::string gateWaitText(int seconds) const;
  // Tells the device the game's language, once for each change (the web page's `lang`).
  void tellLanguage();

  /* CATALOGUE (catalogue/) */
  // Builds catalogue page `str` (and its background): the old animal buttons go, the new ones
  // appear one every 0.07 s, each with the "PLAY" effect.
  eng::Routine BuildCat(int str);
  // Starts building page `str`; a build still running is stopped first (the new build removes
  // its buttons), so that a page never holds the buttons of two builds.
  eng::RoutineId StartPageBuild(int str);
  // Shows the catalogue screen and builds page 1.
  void StartGame();
  // Left arrow: the previous catalogue page (1 follows 4), or, while the animal card is open, the
  // previous animal of the page on the card.
  void LeftPesni();
  // Right arrow: the next page, or the next animal on the open card.
  void RightPesni();
  // Shuffle button: reorders the catalogue so that every animal moves, and rebuilds page 1.
  void Random();
  // Touch on the card picture: swaps the animal's two pictures, saying its name or playing an
  // effect in turn.
  void ClickAnimal();
  // Repeat button of the where-is-it quiz: plays the question again (the sound or the name).
  void Povtori();
  // Opens the information panel of the selected animal (its picture and description).
  void ShowPesnia();
  // Restarts the playback routine for the selected animal (the last step of a selecting touch).
  void StartPesnia();
  // Play/stop button: stops the animal sound and the random sequence, or, when nothing sounds,
  // plays the selected animal's sound once.
  void Stop();
  // Stops the playback routine: the sound plays on, but no answer is judged and the random
  // sequence does not move on.
  void Stopik();
  // Random button: stops everything and starts the random sequence, one animal after another.
  void SndRandom();
  // The playback routine: plays the selected animal (its name voice when a quiz question is
  // pending, then judges the answer), animates its button while it sounds, and in the random
  // sequence touches the next animal.
  eng::Routine PlaySndPesnia();
  // Start of the random sequence: rebuilds the page built last and touches one of its animals.
  eng::Routine PlaySndPesnia2();

  /* QUIZZES (quiz/) */
  // Opens the where-is-it quiz at its mode choice (and the banner, unless it was shown already).
  void StartProverkaNew();
  // Where-is-it in name mode: each question is the animal's spoken name.
  void StartProv1();
  // Where-is-it in sound mode: each question is the animal's sound.
  void StartProv2();
  // Judges a press on answer button `idbuttons`, which shows animal `idanimal`.
  void ProverkaColor(int idanimal, int idbuttons);
  // Sets up a where-is-it game on the current page and asks its first question.
  eng::Routine Start_UgadaiNew();
  // Right answer: the reward picture and the name, then the next question or the victory.
  eng::Routine Prava();
  // Wrong answer: tints the pressed picture and says the name of the animal pressed.
  eng::Routine Neprav();
  // Guess-the-sound button: stops every routine and asks for an animal of the page by its sound
  // (`typezv` 1) or its name (2); the next touch on an animal answers.
  void Start_UgadaiZvuk(int typezv);
  // Poses that question: the prompt, the pending list refilled when needed, the question clip.
  eng::Routine Start_UgadaiZvukIE();
  // Guess-the-picture button: stops every routine and starts asking.
  void Start_UgadaiKartinku();
  // Asks what is in the picture, picks an animal of the page as the question and puts a bubble
  // on the game panel; the next touch on an animal answers.
  eng::Routine Start_UgadaiKartinkuIE();

  /* THE RUNNING QUIZ IN THE HEADER (quiz/quiz_header.cpp) */
  // While a catalogue quiz asks, the header shows its question in the current language and a
  // control that leaves the quiz is shown (the quiz's own button still asks the question again).
  eng::GameObject* QuizLeave = nullptr;
  // Leaves the running quiz: the question is dropped (the pending list keeps the animals still to
  // ask) and its bubbles go.
  void LeaveQuiz();
  // Whether a catalogue quiz is asking: its question is pending, or being posed. A touch on the
  // selected animal then answers instead of opening its card.
  bool asking() const { return chey_i < 100 || asking_ != Asking::None; }

  /* BUBBLES (bubbles/) */
  // Leaves card mode (the arrows page the catalogue again) and empties the quizzes' pending list.
  void NoSpaun();

  /* PLAYER CONTROLS (player/) */
  // Speed button: normal, fast, slow in turn, for the animal sound and the effects alike.
  void Speed();
  // Slower button: slows the sounding animal down (0.6), or back to normal when already slow.
  void SndBad();
  // The animal sound back at normal speed (1.0).
  void SndNormal();
  // Faster button: speeds the sounding animal up (1.5), or back to normal when already fast.
  void SndFast();
  // Loop button: the animal sound repeats, or stops repeating.
  void SndLoop();
  // A button that only clicks.
  void ClickPlivi();
  // Sleep timer start: reads the typed minutes and starts the countdown.
  void TimerOn();
  // Switches the sleep timer off and puts the animal sound back at full volume (not at night:
  // only the gate ends the night).
  void TimerOFF();
  // Opens the sleep timer panel.
  void ShowTimer();
  // The bedtime countdown: shows the time left every second, fades the animal sound to silence,
  // and when time is up begins the night. It is the timer's own routine: stopping every routine
  // of the game (random play, a quiz, a language change, a page build) leaves it running; only
  // TimerOFF (or the night it begins) ends it.
  eng::Routine Night();
  // The night screen's button: asks the grown-ups' gate to end the night.
  void EndNight();
  // The night after the sleep timer: every sound stopped, random play and sequences ended, the
  // night screen shown and every touch silent, until a grown-up ends it through the gate (or
  // the game starts again).
  bool night() const { return night_; }
  eng::GameObject* Pn_Night = nullptr;
  eng::GameObject* NightText = nullptr;
  eng::GameObject* NightEnd = nullptr;

  /* ADVERTS (services/) */
  // Asks the advert service to show the banner.
  void Play_ReklamaMini();
  // Asks the advert service to show a full-screen advert.
  void Play_ReklamaBig();

  /* TEXTS (core/texts.h, core/languages.cpp) */
  // The game's texts in every language (given by the composition root before start-up).
  void useTexts(std::shared_ptr<const Texts> texts) { texts_ = std::move(texts); }
  const Texts& texts() const { return *texts_; }
  // The "select animal" prompt of the header in language `code`.
  const std::string& selectPrompt(std::string_view code) const;

  /* RECORD RULES (core/catalogue_data.cpp) */
  // The record's name in language `code`.
  static const std::string& nameFor(const AnimalRecord& q, std::string_view code);
  // "_golos" for Russian, "_golos_" + code otherwise.
  static std::string voiceSuffix(std::string_view code);
  // The clip (under "Music/") of the record's spoken name in language `code`: SoundFile_Name +
  // voiceSuffix. Every spoken name goes through this rule.
  static std::string nameVoice(const AnimalRecord& q, std::string_view code);
  // The clip (under "Music/") of the record's description spoken in language `code`:
  // SoundFile_Name + "_desc_" + code.
  static std::string descriptionVoice(const AnimalRecord& q, std::string_view code);

  /* SPOKEN PROMPTS AND TEXTS BY LANGUAGE (core/languages.cpp) */
  enum class Speech {
    Where,        // before an animal's name in a quiz
    WhoSays,      // before an animal's sound in a quiz
    WhoPictured,  // with the picture of the guess-the-picture quiz
    Praise,       // a right answer
    Retry,        // a wrong answer
    Praise2,      // the praise after a right answer: none in the pack, the chime plays instead
  };
  // The clip (under "Music/") that says `s` in language `code`: the Russian ones are "gde",
  // "why_sound_ru", "why_photo_ru", "умничка" and "плохо1", the English praise "good2", every
  // other BASE + "_" + code with BASE "gde", "why_sound", "why_photo", "good2", "retry" or
  // "praise2".
  static std::string speechClip(Speech s, std::string_view code);
  // The clip that says `s` in the current language, or "" when there is none to play: the
  // game's first clips (every Russian one, "good2" and "why_photo_en") are played whether or not
  // the pack has them; those of the other languages where the pack has them.
  // The second praise is said only where there is a clip of it (the family's recording).
  std::string speechFor(Speech s) const;
  // The where-is-it quiz's header in language `code`.
  const std::string& whereTitle(std::string_view code) const;
  // The start screen's greeting in language `code` (English for a code of none of the languages).
  const std::string& greeting(std::string_view code) const;

  /* ROUTINES */
  // Starts the routine of that name (by name: it can be stopped by name). False if none has it.
  bool StartCoroutine(std::string_view name);
  eng::RoutineId StartCoroutine(eng::Routine r, std::string_view name);  // started directly
  // Stops every running routine started under `name`.
  void StopCoroutine(std::string_view name);
  // Stops every routine of the controller.
  void StopAllCoroutines();

  /* ENGINE HOOKS */
  void Awake() override;   // reads the catalogue
  void Start() override;   // the start-up sequence
  void Update() override;  // the back key
  // Runs operation `op` with its text argument (scene bindings, `call` in the runner); false
  // when there is no such operation.
  bool invoke(std::string_view op, std::string_view arg) override;
  std::string stateJson() const override;  // the game state for the runner's `state`
  ~Controller() override;

  // Reads the controller's scene references and values from its scene file entry.
  static std::unique_ptr<eng::Component> load(const eng::JsonNode& n, eng::SceneLinker& link);
  // Gives the controller the services above it (kept, not owned; null for none).
  void useServices(const ServicePort* services) { services_ = services; }

  eng::Engine& engine() const { return gameObject().scene().engine(); }
  eng::Rng& random() const { return engine().random().shared(); }
  const eng::Color& palette(std::size_t i) const;
  eng::PictureRef sprite(std::size_t i) const;
  // Sets the text of a scene object's text element (nothing when it has none).
  static void setText(eng::GameObject* o, std::string_view text);
  static std::string textOf(const eng::GameObject* o);
  static void setPicture(eng::GameObject* o, eng::PictureRef p);
  eng::PictureRef picture(std::string_view name) const;
  // Colours the frame (child 1) or the picture (child 0) of an animal button.
  static void tintChild(eng::GameObject* button, std::size_t child, const eng::Color& c);
  static void setAn(eng::GameObject* o, bool an);

 private:
  enum class Asking { None, Sound, Name, Picture };
  // A catalogue quiz starts asking; `posing` is the routine that poses its question.
  void beginAsking(Asking what, eng::RoutineId posing);
  // Brings the header and the leave control up to date with the quiz (every frame; nothing
  // changes, and nothing is allocated, while the quiz stays as it is).
  void syncQuizHeader();
  // The question in the header in language `lng`.
  std::string questionText() const;
  // Ends a running random sequence for something else to take the stage (a quiz): its sound
  // stops and the random button rests.
  void endRandomPlay();
  // The back key: closes what is open on top, or offers the exit.
  void onBack();
  // Locks the game: hides the controls, closes the ways out and makes playback calm (loop off,
  // normal speed); remembers it for the next start. `sound`: the lock's sound plays.
  void lockNow(bool sound);
  // Turns the child lock off (once past the gate) and remembers that for the next start.
  void unlockNow();
  // Loop off and every speed back to normal, with their buttons.
  void calmPlayback();
  // Writes a new sum on the gate, or while it pauses the time left.
  void poseGate();
  // Each frame while the gate pauses: counts the seconds down and poses a sum at the end.
  void syncGatePause();
  // The night begins (the sleep timer has run out) and ends (past the gate).
  void beginNight();
  void endNight();
  bool night_ = false;
  // The routines of the sleep timer run under this owner, apart from the game's others.
  const void* timerOwner() const { return &TimerSon; }
  // Closes the gate with the answer typed judged: counts a wrong one, and does what waited.
  void judgeGate();
  void closeGate();
  // The steps of the rating and feedback answers, once the gate is passed.
  void rateNow();
  void rateExitNow();
  Asking asking_ = Asking::None;
  eng::RoutineId posing_{};
  Asking shown_ = Asking::None;  // what the header shows
  int shownAnimal_ = -1;
  std::string shownLng_;
  std::string headerQuestion_;             // the question last written in the header
  const ServicePort* services_ = nullptr;  // adverts and analytics, given by the composition root
  std::shared_ptr<const Texts> texts_;     // the game's texts, given by the composition root
};

}  // namespace game
