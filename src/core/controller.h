// The game controller: the component that wires the game's subsystems to the scene. The scene
// gives it its panels, elements, audio sources, templates, palette and button sprite table; its
// operations are bound to the scene's buttons (the `invoke` table in core/controller.cpp). Each
// play subsystem keeps its state in a struct declared in its own folder (the *_state.h files,
// data only, which the controller holds) and defines its operations there:
//
//   core/       start-up, back key, data file, effect player, languages, lock, rating, exit
//   catalogue/  page builder, animal button and card, playback sequencer (catalogue_state.h)
//   quiz/       where-is-it, guess-the-sound and guess-the-picture quizzes (quiz_state.h)
//   bubbles/    leaving card mode (bubbles themselves are Bubble components)
//   player/     speed, loop and the sleep timer (player_state.h)
//   core/adverts.cpp  the calls into the advert service and the analytics, through core/services.h
//   core/voice_recorder.cpp  the family's own recordings of names and words, behind the gate
//   core/gate.cpp  the grown-ups' gate; core/texts.h  the game's texts in every language
//
// The services themselves (services/) stand above the controller: the composition root (game/)
// hands it their port, and the subsystems reach them only through the controller's calls.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_state.h"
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
#include "player/player_state.h"
#include "quiz/quiz_state.h"

namespace game {

class ServicePort;

class Controller final : public eng::Cloneable<Controller, eng::Behaviour>,
                         public eng::StateReporter {
 public:
  /* PLAY: the state of the catalogue, the sequencer, the quizzes and the player controls, each
     declared in its subsystem's folder */
  CatalogueState catalogue;    // records, pages, the selected animal and its card
  SequencerState sequencer;    // what plays, and how it came to
  QuizState quizzes;           // the catalogue quizzes' question and pending list
  WhereIsItState whereIsIt;    // the where-is-it game's answers and score
  PlayerState player;          // playback speed
  SleepTimerState sleepTimer;  // the bedtime countdown and the night after it

  /* SCENE REFERENCES (named as the scene names them) AND THE OTHER FIELDS */
  eng::GameObject* soundman = nullptr;      // shows what plays: one animal, or the random sequence
  eng::Image* Img_Pesni = nullptr;          // the information panel's picture
  eng::Text* Text_Pesni = nullptr;          // the information panel's description
  eng::Text* Text_TImer1 = nullptr;         // the loop button's label (coloured while looping)
  eng::Text* Text_TImer2 = nullptr;         // the sleep timer's time left
  eng::InputField* InputText = nullptr;     // the sleep timer's typed minutes
  eng::GameObject* Pn_Pesni = nullptr;      // the information panel
  eng::GameObject* Pn_Start = nullptr;      // the catalogue screen
  eng::GameObject* Pn_Start2 = nullptr;     // the second start screen (after the language)
  eng::GameObject* Pn_Timer = nullptr;      // the sleep timer panel
  eng::GameObject* Pn_Vibor = nullptr;      // where-is-it's mode choice
  eng::Animation* ButAnimRandom = nullptr;  // the random button's spin (on during random play)
  eng::GameObject* mybg = nullptr;          // the catalogue page's background
  eng::AudioSource* audio_src = nullptr;    // the animal sound
  eng::AudioSource* music_src = nullptr;    // effects, names and spoken words (PlaySnd)
  const eng::GameObject* prefab_cat = nullptr;  // the animal button template
  eng::GameObject* NamePesnia = nullptr;     // the header: an animal's name, a prompt, a question
  eng::GameObject* level_roditel = nullptr;  // the catalogue grid, the animal buttons' parent
  // Pictures by number: the page backgrounds 0-3, one animal 6, random play 7, speeds 17-19.
  std::vector<eng::PictureRef> buttonSprites;
  const eng::GameObject* sharik = nullptr;  // the bubble template
  eng::GameObject* Pn_game = nullptr;       // the game panel (guess-the-picture's bubble)
  eng::TextRef informationText;             // the information panel's description, kept while shown
  std::vector<eng::Color> colorar;          // the palette, by number
  eng::GameObject* Bt1 = nullptr;           // the faster button (larger while fast)
  eng::GameObject* Bt2 = nullptr;           // the slower button (larger while slow)
  eng::GameObject* Bt4 = nullptr;           // the loop button (larger while looping)
  eng::GameObject* PnAnimal = nullptr;      // the animal card
  eng::GameObject* PnAnimal_Image = nullptr;  // the card's picture
  eng::GameObject* PnAnimal_Text = nullptr;   // the card's name
  eng::GameObject* SpeedButton = nullptr;     // the speed button
  eng::GameObject* PnProverNew = nullptr;     // the where-is-it panel
  eng::GameObject* WinText = nullptr;         // its score line
  eng::GameObject* VoprosText = nullptr;      // the name of the animal it asks for
  eng::GameObject* WinImage = nullptr;        // its reward picture, and the victory
  eng::GameObject* Vopros = nullptr;          // its header
  std::vector<eng::GameObject*> ImProv;       // its four answer buttons
  // Animals played so far, for the banner: it shows at the second, or when the where-is-it quiz
  // opens first (which counts past it).
  int playsForBanner = 0;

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

  /* CATALOGUE (catalogue/): each operation's scene name (`call NAME`) before its comment */
  // Builds catalogue page `page` (and its background): the old animal buttons go, the new ones
  // appear one every 0.07 s, each with the "PLAY" effect.
  eng::Routine buildPage(int page);
  // Starts building page `page`, under the name "BuildCat"; a build still running is stopped first
  // (the new build removes its buttons), so that a page never holds the buttons of two builds.
  eng::RoutineId StartPageBuild(int page);
  // Shows the catalogue screen and builds page 1.
  void StartGame();
  // `LeftPesni`: left arrow: the previous catalogue page (1 follows 4), or, while the animal card
  // is open, the previous animal of the page on the card.
  void leftArrow();
  // `RightPesni`: right arrow: the next page, or the next animal on the open card.
  void rightArrow();
  // `Random`: shuffle button: reorders the catalogue so that every animal moves, and rebuilds
  // page 1.
  void shuffleCatalogue();
  // `ClickAnimal`: touch on the card picture: swaps the animal's two pictures, saying its name or
  // playing an effect in turn.
  void touchCardPicture();
  // `Povtori`: repeat button of the where-is-it quiz: plays the question again (the sound or the
  // name).
  void repeatQuestion();
  // `ShowPesnia`: opens the information panel of the selected animal (its picture and description).
  void showInformation();
  // `StartPesnia`: restarts the playback routine for the selected animal (the last step of a
  // selecting touch).
  void restartPlayback();
  // `Stop`: play/stop button: stops the animal sound and the random sequence, or, when nothing
  // sounds, plays the selected animal's sound once.
  void playOrStop();
  // `Stopik`: stops the playback routine: the sound plays on, but no answer is judged and the
  // random sequence does not move on.
  void stopPlayback();
  // `SndRandom`: random button: stops everything and starts the random sequence, one animal after
  // another.
  void playRandom();
  // The playback routine: plays the selected animal (its name voice when a quiz question is
  // pending, then judges the answer), animates its button while it sounds, and in the random
  // sequence touches the next animal.
  eng::Routine playAnimal();
  // Start of the random sequence: rebuilds the page built last and touches one of its animals.
  eng::Routine beginRandomPlay();

  /* QUIZZES (quiz/) */
  // `StartProverkaNew`: opens the where-is-it quiz at its mode choice (and the banner, unless it
  // was shown already).
  void openWhereIsIt();
  // `StartProv1`: where-is-it in name mode: each question is the animal's spoken name.
  void whereIsItByName();
  // `StartProv2`: where-is-it in sound mode: each question is the animal's sound.
  void whereIsItBySound();
  // `ProverkaColor`: judges a press on answer button `button`, which shows animal `animal`.
  void judgeAnswer(int animal, int button);
  // Sets up a where-is-it game on the current page and asks its first question.
  eng::Routine askFirstWhereIs();
  // Right answer: the reward picture and the name, then the next question or the victory.
  eng::Routine rightAnswer();
  // Wrong answer: tints the pressed picture and says the name of the animal pressed.
  eng::Routine wrongAnswer();
  // `Start_UgadaiZvuk`: guess-the-sound button: stops every routine and asks for an animal of the
  // page by its sound
  // (`mode` 1) or its name (2); the next touch on an animal answers.
  void guessSound(int mode);
  // Poses that question: the prompt, the pending list refilled when needed, the question clip.
  eng::Routine poseSoundQuestion();
  // `Start_UgadaiKartinku`: guess-the-picture button: stops every routine and starts asking.
  void guessPicture();
  // Asks what is in the picture, picks an animal of the page as the question and puts a bubble
  // on the game panel; the next touch on an animal answers.
  eng::Routine posePictureQuestion();

  /* THE RUNNING QUIZ IN THE HEADER (quiz/quiz_header.cpp) */
  // While a catalogue quiz asks, the header shows its question in the current language and a
  // control that leaves the quiz is shown (the quiz's own button still asks the question again).
  eng::GameObject* QuizLeave = nullptr;
  // Leaves the running quiz: the question is dropped (the pending list keeps the animals still to
  // ask) and its bubbles go.
  void LeaveQuiz();
  // Whether a catalogue quiz is asking: its question is pending, or being posed. A touch on the
  // selected animal then answers instead of opening its card.
  bool asking() const { return quizzes.hasQuestion() || quizzes.asking != QuizState::Asking::None; }

  /* BUBBLES (bubbles/) */
  // `NoSpaun`: leaves card mode (the arrows page the catalogue again); the quizzes' pending list
  // stays as it is, so that closing the card in the middle of a quiz keeps the animals still to
  // ask.
  void leaveCardMode();

  /* PLAYER CONTROLS (player/) */
  // `Speed`: speed button: normal, fast, slow in turn, for the animal sound and the effects alike.
  void stepSpeed();
  // `SndBad`: slower button: slows the sounding animal down (0.6), or back to normal when already
  // slow.
  void slower();
  // `SndNormal`: the animal sound back at normal speed (1.0).
  void normalSpeed();
  // `SndFast`: faster button: speeds the sounding animal up (1.5), or back to normal when already
  // fast.
  void faster();
  // `SndLoop`: loop button: the animal sound repeats, or stops repeating.
  void toggleLoop();
  // `ClickPlivi`: a button that only clicks.
  void clickOnly();
  // `TimerOn`: sleep timer start: reads the typed minutes and starts the countdown.
  void startTimer();
  // `TimerOFF`: switches the sleep timer off and puts the animal sound back at full volume (not at
  // night: only the gate ends the night).
  void stopTimer();
  // `ShowTimer`: opens the sleep timer panel.
  void showTimer();
  // The bedtime countdown: shows the time left every second, fades the animal sound to silence,
  // and when time is up begins the night. It is the timer's own routine: stopping every routine
  // of the game (random play, a quiz, a language change, a page build) leaves it running; only
  // stopTimer (or the night it begins) ends it.
  eng::Routine countDown();
  // `EndNight`: the night screen's button: asks the grown-ups' gate to end the night.
  void askToEndNight();
  // The night after the sleep timer: every sound stopped, random play and sequences ended, the
  // night screen shown and every touch silent, until a grown-up ends it through the gate (or
  // the game starts again).
  bool night() const { return sleepTimer.night; }
  eng::GameObject* Pn_Night = nullptr;
  eng::GameObject* NightText = nullptr;
  eng::GameObject* NightEnd = nullptr;

  /* ADVERTS AND ANALYTICS (through the service port: core/adverts.cpp) */
  // `Play_ReklamaMini`: asks the advert service to show the banner.
  void showBanner();
  // `Play_ReklamaBig`: asks the advert service to show a full-screen advert.
  void showFullScreenAdvert();
  // Tells the analytics of the moment of play `event`.
  void logEvent(const std::string& event);
  // Tells the analytics that the player reached the level `name` (an animal's card opened).
  void logLevelUp(const std::string& name);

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
  // The game's timed routines that are started and stopped as a whole. Each runs under the name
  // the routine table in core/controller.cpp gives it (the runner's `routines`, and a scene
  // binding or `call NAME` starts it by that name); the sleep timer's runs under its own owner.
  // The routine table lists them in this order.
  enum class Coroutine {
    PlayAnimal,       // playAnimal: the selected animal sounds, a pending answer is judged
    RandomPlay,       // beginRandomPlay: the random sequence begins
    WhereIsIt,        // askFirstWhereIs: a where-is-it game begins
    RightAnswer,      // rightAnswer: where-is-it's right answer, then the next question
    WrongAnswer,      // wrongAnswer: where-is-it's wrong answer
    SoundQuestion,    // poseSoundQuestion: guess-the-sound poses its question
    PictureQuestion,  // posePictureQuestion: guess-the-picture poses its question
    Night,            // countDown: the sleep timer counts down to the night
  };
  // Starts routine `c` (it can be stopped as a whole by StopCoroutine).
  eng::RoutineId StartCoroutine(Coroutine c);
  // Stops every running instance of routine `c`.
  void StopCoroutine(Coroutine c);
  // Stops every routine of the controller (not the sleep timer's).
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
  // A catalogue quiz starts asking; `posing` is the routine that poses its question.
  void beginAsking(QuizState::Asking what, eng::RoutineId posing);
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
  // The routines of the sleep timer run under this owner, apart from the game's others.
  const void* timerOwner() const { return &sleepTimer; }
  // Starts the routine whose table name is `name`; false when none has it.
  bool startNamed(std::string_view name);
  // Closes the gate with the answer typed judged: counts a wrong one, and does what waited.
  void judgeGate();
  void closeGate();
  // The steps of the rating and feedback answers, once the gate is passed.
  void rateNow();
  void rateExitNow();
  const ServicePort* services_ = nullptr;  // adverts and analytics, given by the composition root
  std::shared_ptr<const Texts> texts_;     // the game's texts, given by the composition root
};

}  // namespace game
