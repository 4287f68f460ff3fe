// A touch on an animal: select and play it, or open its card when it is already selected; the
// card picture, the repeat button and the information panel.
#include "catalogue/animal_button.h"

#include "platform/engine/numbers.h"

namespace game {

void AnimalButton::Awake() {
  if (eng::GameObject* o = gameObject().scene().findAny("GameManager"))
    controller = o->get<Controller>();
  animation = gameObject().get<eng::Animation>();
}

bool AnimalButton::invoke(std::string_view op, std::string_view arg) {
  if (op != "PlaySndButton") return false;
  int type = 0;
  if (!arg.empty() && !eng::parseWhole(arg, type)) return false;
  touched(type);
  return true;
}

void AnimalButton::touched(int how) {
  const auto mode = static_cast<PlayMode>(how);
  // At night a touch on an animal makes no sound and changes nothing.
  if (!controller || controller->night()) return;
  Controller& g = *controller;
  eng::Scene& scene = gameObject().scene();
  scene.forEachWithTag("Finish", [&](eng::GameObject& o) { scene.destroy(o); });
  // A child's touch ends the random sequence: the random button rests.
  if (mode != PlayMode::Random && g.sequencer.mode == PlayMode::Random && g.ButAnimRandom)
    g.ButAnimRandom->enabled = false;
  g.sequencer.mode = mode;
  AnimalRecord* record = g.catalogue.record(animal);
  if (!record) return;
  auto& q = *record;
  if (q.selected && !g.asking()) {
    // The selected animal again: open its card, without sound. While a quiz asks, the touch
    // answers instead (below), as a touch on any other animal does.
    g.catalogue.cardVariant = g.random().range(0, 2);
    g.catalogue.cardOpen = true;
    if (g.PnAnimal) g.PnAnimal->setActive(true);
    Controller::setPicture(g.PnAnimal_Image, g.picture("Sprites/" + q.Image_Name +
                                                       (g.catalogue.cardVariant == 1 ? "2" : "1")));
    Controller::setText(g.PnAnimal_Text, Controller::nameFor(q, g.lng));
    g.logLevelUp(Controller::textOf(g.PnAnimal_Text));
    if (g.ButAnimRandom) g.ButAnimRandom->enabled = false;
    q.selected = false;
    return;
  }
  if (eng::GameObject* last = g.catalogue.lastTouched.get()) {
    Controller::setAn(last, false);
    Controller::tintChild(last, 1, g.palette(7));
  }
  g.catalogue.lastTouched = gameObject().ref();
  Controller::setText(g.NamePesnia, Controller::nameFor(q, g.lng));
  if (g.NamePesnia)
    if (auto* t = g.NamePesnia->get<eng::Text>()) t->color = g.palette(2);
  Controller::tintChild(&gameObject(), 1, g.palette(0));
  if (animation) animation->an = true;
  if (g.NamePesnia)
    if (auto* a = g.NamePesnia->get<eng::Animation>()) {
      a->speed = 1;
      a->enabled = true;
    }
  if (g.soundman) {
    g.soundman->setActive(true);
    Controller::setPicture(g.soundman, g.sprite(6));
  }
  g.player.animalSpeed = 1.0f;
  // The flag is cleared on every record, not only at the selected number: a shuffle moves the
  // selected record, flag and all, while catalogue.selected keeps its number, and a flag left
  // behind would mark a second animal as selected.
  for (auto& other : g.catalogue.records) other.selected = false;
  g.catalogue.selected = animal;
  q.selected = true;
  g.sequencer.sounding = true;
  g.restartPlayback();
}

void Controller::restartPlayback() {
  StopCoroutine(Coroutine::PlayAnimal);
  StartCoroutine(Coroutine::PlayAnimal);
}

void Controller::touchCardPicture() {
  const AnimalRecord* record = catalogue.selectedRecord();
  if (!record) return;
  const auto& q = *record;
  if (catalogue.cardVariant == 1) {
    setPicture(PnAnimal_Image, picture("Sprites/" + q.Image_Name + "2"));
    catalogue.cardVariant = 0;
    setText(PnAnimal_Text, nameFor(q, lng));
    PlaySnd("DM-CGS-01");
  } else if (catalogue.cardVariant == 0) {
    setPicture(PnAnimal_Image, picture("Sprites/" + q.Image_Name + "1"));
    PlaySnd(nameVoice(q, lng));
    catalogue.cardVariant = 1;
  }
}

void Controller::repeatQuestion() {
  const AnimalRecord* record = catalogue.record(whereIsIt.asked);
  if (!record) return;
  const auto& q = *record;
  if (quizzes.mode == QuizMode::Sound)
    PlaySnd(q.SoundFile_Name + "1");
  else if (quizzes.mode == QuizMode::Name)
    PlaySnd(nameVoice(q, lng));
}

void Controller::showInformation() {
  const AnimalRecord* record = catalogue.selectedRecord();
  if (!record) return;
  const auto& q = *record;
  // The animal's photograph (picture variant 1) and its description, shown and spoken in the
  // current language.
  if (Img_Pesni) Img_Pesni->picture = picture("Sprites/" + q.Image_Name + "1");
  informationText = engine().resources().text(q.Text_Name, lng);
  if (informationText && Text_Pesni) Text_Pesni->text = informationText->text;
  if (Pn_Pesni) Pn_Pesni->setActive(true);
  PlaySnd(descriptionVoice(q, lng));
}

}  // namespace game
