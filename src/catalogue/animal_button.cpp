// A touch on an animal: select and play it, or open its card when it is already selected; the
// card picture, the repeat button and the information panel.
#include <charconv>

#include "catalogue/animal_button.h"
#include "services/game_analytics.h"

namespace game {

void AnimalButton::Awake() {
  if (eng::GameObject* o = gameObject().scene().findAny("GameManager")) GM = o->get<Controller>();
  anim = gameObject().get<eng::Animation>();
}

bool AnimalButton::invoke(std::string_view op, std::string_view arg) {
  if (op != "PlaySndButton") return false;
  int type = 0;
  if (!arg.empty()) {
    auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), type);
    if (ec != std::errc() || p != arg.data() + arg.size()) return false;
  }
  PlaySndButton(type);
  return true;
}

void AnimalButton::PlaySndButton(int typepesnia) {
  // At night a touch on an animal makes no sound and changes nothing.
  if (!GM || GM->night()) return;
  Controller& g = *GM;
  eng::Scene& scene = gameObject().scene();
  scene.forEachWithTag("Finish", [&](eng::GameObject& o) { scene.destroy(o); });
  // A child's touch ends the random sequence: the random button rests.
  if (typepesnia != 2 && g.TypePesnia == 2 && g.ButAnimRandom) g.ButAnimRandom->enabled = false;
  g.TypePesnia = typepesnia;
  if (ID < 0 || ID >= static_cast<int>(g.questions.size())) return;
  auto& q = g.questions[static_cast<std::size_t>(ID)];
  if (q.Down && !g.asking()) {
    // The selected animal again: open its card, without sound. While a quiz asks, the touch
    // answers instead (below), as a touch on any other animal does.
    g.kr = g.random().range(0, 2);
    g.spaunimage = true;
    if (g.PnAnimal) g.PnAnimal->setActive(true);
    Controller::setPicture(g.PnAnimal_Image,
                           g.picture("Sprites/" + q.Image_Name + (g.kr == 1 ? "2" : "1")));
    Controller::setText(g.PnAnimal_Text, Controller::nameFor(q, g.lng));
    if (auto* a = Analytics::GameAnalytics::gameAnalytics(scene))
      a->MyLevelUp(Controller::textOf(g.PnAnimal_Text));
    if (g.ButAnimRandom) g.ButAnimRandom->enabled = false;
    q.Down = false;
    return;
  }
  if (eng::GameObject* last = g.Last.get()) {
    Controller::setAn(last, false);
    Controller::tintChild(last, 1, g.palette(7));
  }
  g.Last = gameObject().ref();
  Controller::setText(g.NamePesnia, Controller::nameFor(q, g.lng));
  if (g.NamePesnia)
    if (auto* t = g.NamePesnia->get<eng::Text>()) t->color = g.palette(2);
  Controller::tintChild(&gameObject(), 1, g.palette(0));
  if (anim) anim->an = true;
  if (g.NamePesnia)
    if (auto* a = g.NamePesnia->get<eng::Animation>()) {
      a->speed = 1;
      a->enabled = true;
    }
  if (g.soundman) {
    g.soundman->setActive(true);
    Controller::setPicture(g.soundman, g.sprite(6));
  }
  g.gspeed = 1.0f;
  // The flag is cleared on every record, not only at the selected number: a shuffle moves the
  // selected record, flag and all, while ID2 keeps its number, and a flag left behind would mark
  // a second animal as selected.
  for (auto& other : g.questions) other.Down = false;
  g.ID2 = ID;
  q.Down = true;
  g.bsound = true;
  g.StartPesnia();
}

void Controller::StartPesnia() {
  StopCoroutine("PlaySndPesnia");
  StartCoroutine("PlaySndPesnia");
}

void Controller::ClickAnimal() {
  if (ID2 < 0 || ID2 >= static_cast<int>(questions.size())) return;
  const auto& q = questions[static_cast<std::size_t>(ID2)];
  if (kr == 1) {
    setPicture(PnAnimal_Image, picture("Sprites/" + q.Image_Name + "2"));
    kr = 0;
    setText(PnAnimal_Text, nameFor(q, lng));
    PlaySnd("DM-CGS-01");
  } else if (kr == 0) {
    setPicture(PnAnimal_Image, picture("Sprites/" + q.Image_Name + "1"));
    PlaySnd(nameVoice(q, lng));
    kr = 1;
  }
}

void Controller::Povtori() {
  if (WinAnimal < 0 || WinAnimal >= static_cast<int>(questions.size())) return;
  const auto& q = questions[static_cast<std::size_t>(WinAnimal)];
  if (UZvuk == 1)
    PlaySnd(q.SoundFile_Name + "1");
  else if (UZvuk == 2)
    PlaySnd(nameVoice(q, lng));
}

void Controller::ShowPesnia() {
  if (ID2 < 0 || ID2 >= static_cast<int>(questions.size())) return;
  const auto& q = questions[static_cast<std::size_t>(ID2)];
  // The animal's photograph (picture variant 1) and its description, shown and spoken in the
  // current language.
  if (Img_Pesni) Img_Pesni->picture = picture("Sprites/" + q.Image_Name + "1");
  mydata = engine().resources().text(q.Text_Name, lng);
  if (mydata && Text_Pesni) Text_Pesni->text = mydata->text;
  if (Pn_Pesni) Pn_Pesni->setActive(true);
  PlaySnd(descriptionVoice(q, lng));
}

}  // namespace game
