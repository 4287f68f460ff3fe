// The catalogue screen: building a page one button at a time, paging, stepping the animal card
// and shuffling the catalogue.
#include <algorithm>
#include <string>

#include "catalogue/animal_button.h"

namespace game {

namespace {
// First record of page `p`: pages 2 to 9 cover twelve records each, any other page the first
// twelve.
int firstOfPage(int p) {
  return p >= 2 && p <= 9 ? 12 * (p - 1) : 0;
}
}  // namespace

eng::Routine Controller::BuildCat(int str) {
  eng::Scene& scene = gameObject().scene();
  buildcat = true;
  if (str >= 1 && str <= 4) {
    setPicture(mybg, sprite(static_cast<std::size_t>(str - 1)));
    // The pages one arrow or swipe away (they wrap round): their backgrounds are decoded ahead,
    // so that turning the page does not wait for one.
    scene.setPicturesSoon({sprite(static_cast<std::size_t>((str + 2) % 4)),
                           sprite(static_cast<std::size_t>(str % 4))});
  }
  PlaySnd("PLAY");
  scene.forEachWithTag("Player", [&](eng::GameObject& o) { scene.destroy(o); });
  page = str;
  const int first = firstOfPage(str);
  for (int i = first; i < first + 12; ++i) {
    if (i >= static_cast<int>(questions.size()) || !prefab_cat || !level_roditel) continue;
    const AnimalRecord& q = questions[static_cast<std::size_t>(i)];
    eng::GameObject& b = scene.instantiate(*prefab_cat, level_roditel, {0, 0, 0}, 0);
    test = b.ref();
    setPicture(b.child(0), picture("Sprites/" + q.Image_Name));
    tintChild(&b, 1, palette(0));
    if (q.Down) {
      setAn(&b, true);
      Last = b.ref();
    }
    if (auto* bm = b.get<AnimalButton>()) bm->ID = i;
    b.setTag("Player");
    b.setName("Level" + std::to_string(i));
    if (q.scrit) b.setActive(false);
    co_await eng::WaitSeconds(0.07);
    PlaySnd("PLAY");
  }
  buildcat = false;
}

eng::RoutineId Controller::StartPageBuild(int str) {
  auto& r = engine().routines();
  r.stop(this, "BuildCat");
  return r.start(this, BuildCat(str), "BuildCat", true);
}

void Controller::StartGame() {
  if (Pn_Start) Pn_Start->setActive(true);
  StartPageBuild(1);
}

namespace {

// Steps the open animal card by `delta` within the records of page `bc` that exist.
void stepCard(Controller& g, int delta) {
  if (g.audio_src) g.audio_src->stop();
  const int n = static_cast<int>(g.questions.size());
  int id = g.ID2 + delta;
  if (g.bc >= 1 && g.bc <= 4) {
    const int first = 12 * (g.bc - 1);
    const int last = std::min(first + 11, n - 1);
    if (first > last) return;  // no record on this page
    // Left wraps only below the page's first record and right only above its last one, so a
    // card opened from another page steps towards this page without jumping.
    if (delta < 0 && id < first) id = last;
    if (delta > 0 && id > last) id = first;
  }
  // Without a page to wrap in, the card never steps off the catalogue: the selection keeps a
  // record that every other operation can look up.
  if (id < 0 || id >= n) return;
  g.ID2 = id;
  const auto& q = g.questions[static_cast<std::size_t>(id)];
  g.kr = g.random().range(0, 2);
  Controller::setText(g.PnAnimal_Text, Controller::nameFor(q, g.lng));
  if (g.kr == 1) {
    Controller::setPicture(g.PnAnimal_Image, g.picture("Sprites/" + q.Image_Name + "2"));
    g.kr = 0;
  } else {
    Controller::setPicture(g.PnAnimal_Image, g.picture("Sprites/" + q.Image_Name + "1"));
    g.kr = 1;
  }
  g.PlaySnd(Controller::nameVoice(q, g.lng));
}

void turnPage(Controller& g, int delta) {
  g.chey_i = 100;
  g.bc += delta;
  if (g.bc < 1) g.bc = 4;
  if (g.bc > 4) g.bc = 1;
  if (!g.buildcat) g.StartPageBuild(g.bc);
  // The header names the selected animal only while its page is shown; on another page it asks
  // for an animal again.
  const int first = 12 * (g.bc - 1);
  const bool here = g.ID2 >= first && g.ID2 < first + 12 &&
                    g.ID2 < static_cast<int>(g.questions.size()) &&
                    g.questions[static_cast<std::size_t>(g.ID2)].Down;
  Controller::setText(
      g.NamePesnia, here ? Controller::nameFor(g.questions[static_cast<std::size_t>(g.ID2)], g.lng)
                         : g.selectPrompt(g.lng));
}

}  // namespace

void Controller::LeftPesni() {
  if (spaunimage)
    stepCard(*this, -1);
  else
    turnPage(*this, -1);
}

void Controller::RightPesni() {
  if (spaunimage)
    stepCard(*this, +1);
  else
    turnPage(*this, +1);
}

void Controller::Random() {
  eng::Rng rng = engine().random().generator();
  for (std::size_t i = questions.size(); i-- > 1;) {
    const auto j = static_cast<std::size_t>(rng.range(0, static_cast<int>(i)));
    std::swap(questions[i], questions[j]);
  }
  if (!buildcat) StartPageBuild(1);
}

}  // namespace game
