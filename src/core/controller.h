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
//
// The services themselves (services/) stand above the controller: the composition root (game/)
// hands it their port.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/elements.h"
#include "platform/engine.h"
#include "platform/inspect.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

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
  eng::GameObject* buttonrate = nullptr;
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
  eng::GameObject* BlockText = nullptr;
  eng::GameObject* Pn_Block = nullptr;
  eng::GameObject* Pn_Block2 = nullptr;
  eng::GameObject* Pn_Rate = nullptr;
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
  eng::GameObject* Pn_Exit = nullptr;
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
  std::string lng = "en";
  eng::GameObject* PnLng = nullptr;
  eng::GameObject* TextRate = nullptr;
  eng::GameObject* TextExit1 = nullptr;
  eng::GameObject* TextExit2 = nullptr;
  eng::GameObject* TextExit3 = nullptr;
  eng::GameObject* TextRate2b = nullptr;
  int lngchetchik = 0;
  eng::GameObject* ButLng = nullptr;
  float timeNow = 0;
  int kr = 0;
  int reccountik = 0;
  int UZvuk = 0;
  std::vector<int> azbuka2;
  std::vector<int> azbuka22;
  std::vector<int> mas_proverka2;
  int bc_ugadai = 0;

  /* GROWN-UPS' GATE (core/lock_rating.cpp) AND THE TEXTS OF THE HOUSE ADVERTS */
  // What waits behind the gate: the rating answer, the feedback answer or a button's link.
  enum class GateFor { None, Rate, RateExit, Web };
  eng::GameObject* Pn_Gate = nullptr;
  eng::GameObject* GateTitle = nullptr;
  eng::GameObject* GateHint = nullptr;
  eng::GameObject* GateSum = nullptr;
  eng::GameObject* GateAnswer = nullptr;
  eng::GameObject* AdBanner_Text = nullptr;
  eng::GameObject* AdFull_Title = nullptr;
  eng::GameObject* AdFull_Play_Text = nullptr;
  GateFor gateFor = GateFor::None;
  std::string gateSite;   // the link of GateFor::Web
  int gateAnswer = 0;     // the sum asked for, always two digits
  std::string gateTyped;  // the digits typed so far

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
  // Language button: steps to the next of the eight languages and rebuilds the current page
  // (stops every routine, so also a quiz question, the random sequence and the sleep timer).
  void NewChangeLng();
  // Opens the language panel again.
  void ShowLng();
  // Shows the second start screen, with the "Victory" sound.
  void ChangeStart();
  // Lock button pressed: notes the moment and shows the "hold to lock" hint.
  void ButDown();
  // Lock button released: a hold of 1.5 s or more hides or shows the controls (the child lock).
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
  // A number key of the grown-ups' gate: the second digit closes it and, when the sum is right,
  // does what waited behind it.
  void GateKey(int digit);
  // Closes the gate; what waited behind it does not happen.
  void GateClose();
  // The game is locked exactly when the controls of Pn_Block are hidden.
  bool locked() const;
  // Writes the texts of the gate and of the house adverts in the language `lng`.
  void writeLngTexts();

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
  // Switches the sleep timer off and puts the animal sound back at full volume.
  void TimerOFF();
  // Opens the sleep timer panel.
  void ShowTimer();
  // The bedtime countdown: shows the time left every second, fades the animal sound to silence,
  // and when time is up stops the sound and every routine.
  eng::Routine Night();

  /* ADVERTS (services/) */
  // Asks the advert service to show the banner.
  void Play_ReklamaMini();
  // Asks the advert service to show a full-screen advert.
  void Play_ReklamaBig();

  /* RECORD RULES (core/catalogue_data.cpp) */
  // The record's name in language `code`.
  static const std::string& nameFor(const AnimalRecord& q, std::string_view code);
  // "_golos" for Russian, "_golos_" + code otherwise.
  static std::string voiceSuffix(std::string_view code);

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
  // Poses a new sum and shows the gate; `what` runs once the right answer is typed.
  void openGate(GateFor what, std::string_view site = {});
  void closeGate();
  // The steps of the rating and feedback answers, once the gate is passed.
  void rateNow();
  void rateExitNow();
  std::optional<eng::Rng> gateRng_;  // the gate's own numbers: the shared sequence stays as is
  const ServicePort* services_ = nullptr;  // adverts and analytics, given by the composition root
};

}  // namespace game
