// The catalogue screen: building a page one button at a time, paging, stepping the animal card
// and shuffling the catalogue.
#include <algorithm>
#include <string>

#include "catalogue/animal_button.h"

namespace game {

namespace {
// The name a page build runs under (the runner's `routines`).
constexpr const char* kBuildName = "BuildCat";

// First record of page `p`: pages 2 to 9 cover twelve records each, any other page the first
// twelve.
int firstOfPage(int p) {
  return p >= 2 && p <= 9 ? 12 * (p - 1) : 0;
}
}  // namespace

eng::Routine Controller::buildPage(int page) {
  eng::Scene& scene = gameObject().scene();
  catalogue.building = true;
  if (page >= 1 && page <= 4) {
    setPicture(mybg, sprite(static_cast<std::size_t>(page - 1)));
    // The pages one arrow or swipe away (they wrap round): their backgrounds are decoded ahead,
    // so that turning the page does not wait for one.
    scene.setPicturesSoon({sprite(static_cast<std::size_t>((page + 2) % 4)),
                           sprite(static_cast<std::size_t>(page % 4))});
  }
  PlaySnd("PLAY");
  scene.forEachWithTag("Player", [&](eng::GameObject& o) { scene.destroy(o); });
  catalogue.builtPage = page;
  const int first = firstOfPage(page);
  for (int i = first; i < first + 12; ++i) {
    if (i >= static_cast<int>(catalogue.records.size()) || !prefab_cat || !level_roditel) continue;
    const AnimalRecord& q = catalogue.records[static_cast<std::size_t>(i)];
    eng::GameObject& b = scene.instantiate(*prefab_cat, level_roditel, {0, 0, 0}, 0);
    catalogue.lastMade = b.ref();
    setPicture(b.child(0), picture("Sprites/" + q.Image_Name));
    tintChild(&b, 1, palette(0));
    if (q.selected) {
      setAn(&b, true);
      catalogue.lastTouched = b.ref();
    }
    if (auto* bm = b.get<AnimalButton>()) bm->animal = i;
    b.setTag("Player");
    b.setName("Level" + std::to_string(i));
    if (q.hidden) b.setActive(false);
    co_await eng::WaitSeconds(0.07);
    PlaySnd("PLAY");
  }
  catalogue.building = false;
}

eng::RoutineId Controller::StartPageBuild(int page) {
  auto& r = engine().routines();
  r.stop(this, kBuildName);
  return r.start(this, buildPage(page), kBuildName, true);
}

void Controller::StartGame() {
  if (Pn_Start) Pn_Start->setActive(true);
  StartPageBuild(1);
}

namespace {

// Steps the open animal card by `delta` within the records of the page shown that exist.
void stepCard(Controller& g, int delta) {
  CatalogueState& c = g.catalogue;
  if (g.audio_src) g.audio_src->stop();
  const int n = static_cast<int>(c.records.size());
  int id = c.selected + delta;
  if (c.shownPage >= 1 && c.shownPage <= 4) {
    const int first = 12 * (c.shownPage - 1);
    const int last = std::min(first + 11, n - 1);
    if (first > last) return;  // no record on this page
    // Left wraps only below the page's first record and right only above its last one, so a
    // card opened from another page steps towards this page without jumping.
    if (delta < 0 && id < first) id = last;
    if (delta > 0 && id > last) id = first;
  }
  // Without a page to wrap in, the card never steps off the catalogue: the selection keeps a
  // record that every other operation can look up.
  const AnimalRecord* record = c.record(id);
  if (!record) return;
  c.selected = id;
  const auto& q = *record;
  c.cardVariant = g.random().range(0, 2);
  Controller::setText(g.PnAnimal_Text, Controller::nameFor(q, g.lng));
  if (c.cardVariant == 1) {
    Controller::setPicture(g.PnAnimal_Image, g.picture("Sprites/" + q.Image_Name + "2"));
    c.cardVariant = 0;
  } else {
    Controller::setPicture(g.PnAnimal_Image, g.picture("Sprites/" + q.Image_Name + "1"));
    c.cardVariant = 1;
  }
  g.PlaySnd(Controller::nameVoice(q, g.lng));
}

void turnPage(Controller& g, int delta) {
  CatalogueState& c = g.catalogue;
  g.quizzes.dropQuestion();
  c.shownPage += delta;
  if (c.shownPage < 1) c.shownPage = 4;
  if (c.shownPage > 4) c.shownPage = 1;
  if (!c.building) g.StartPageBuild(c.shownPage);
  // The header names the selected animal only while its page is shown; on another page it asks
  // for an animal again.
  const int first = 12 * (c.shownPage - 1);
  const AnimalRecord* q = c.selectedRecord();
  const bool here = q && q->selected && c.selected >= first && c.selected < first + 12;
  Controller::setText(g.NamePesnia, here ? Controller::nameFor(*q, g.lng) : g.selectPrompt(g.lng));
}

}  // namespace

void Controller::leftArrow() {
  if (catalogue.cardOpen)
    stepCard(*this, -1);
  else
    turnPage(*this, -1);
}

void Controller::rightArrow() {
  if (catalogue.cardOpen)
    stepCard(*this, +1);
  else
    turnPage(*this, +1);
}

void Controller::shuffleCatalogue() {
  eng::Rng rng = engine().random().generator();
  for (std::size_t i = catalogue.records.size(); i-- > 1;) {
    const auto j = static_cast<std::size_t>(rng.range(0, static_cast<int>(i)));
    std::swap(catalogue.records[i], catalogue.records[j]);
  }
  if (!catalogue.building) StartPageBuild(1);
}

}  // namespace game
