// A child pressing whatever is on screen, in any order and at any pace: long random runs touch
// only controls that are shown (as a finger would), hold the lock, type into the timer and press
// back, and after every step the game must still run with its state in range. The rating
// buttons are pressed too: they lead to the grown-ups' gate, and no link ever opens unless the
// step was the key that completed the gate's right answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/scene/elements.h"
#include "support/fixture.h"
#include "support/gate_probe.h"

namespace {

// Names of the controls a finger can reach now: shown, with a touch or pointer binding. The exit
// dialog's exit button is left out, so that a run goes on.
std::vector<std::string> reachable(eng::Scene& scene) {
  std::vector<std::string> out;
  scene.forEach([&](eng::GameObject& o) {
    if (o.destroyPending() || !o.activeInHierarchy()) return true;
    if (o.name() == "ButExitYes") return true;
    if (eng::isControl(o)) out.push_back(o.name());
    return true;
  });
  return out;
}

// The step that would pass the grown-ups' gate now, "click GateOk", or "" when it cannot.
std::string gatePassingStep(const eng::Scene& scene) {
  const std::string key = support::gatePassingKey(scene);
  return key.empty() ? key : "click " + key;
}

// What must hold after any step.
void expectInRange(support::Game& game, const std::string& step) {
  ASSERT_FALSE(game.engine().failed()) << step << ": " << game.engine().failure();
  const auto s = game.state();
  const int animals = static_cast<int>(s["questions"].size());
  EXPECT_GE(s["bc"].get<int>(), 1) << step;
  EXPECT_LE(s["bc"].get<int>(), 4) << step;
  const int id2 = s["ID2"].get<int>(), chey = s["chey_i"].get<int>();
  EXPECT_TRUE(id2 >= 0 && id2 < animals) << step << ": ID2 " << id2;
  EXPECT_TRUE(chey == 100 || (chey >= 0 && chey < animals)) << step << ": chey_i " << chey;
  int selected = 0;
  for (const auto& q : s["questions"]) selected += q["Down"].get<bool>() ? 1 : 0;
  EXPECT_LE(selected, 1) << step;
  for (const char* list : {"azbuka2", "azbuka22", "mas_proverka2"})
    for (const auto& n : s[list])
      EXPECT_TRUE(n.get<int>() >= 0 && n.get<int>() < animals) << step << ": " << list;
}

TEST(Soak, RandomTouchesOnWhatIsShownKeepTheGameRunningAndInRange) {
  support::Pack pack;
  int gatesShown = 0, gatesPassed = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    support::Game game(pack, {"--seed", std::to_string(seed), "--ad-load-seconds", "0.5"});
    ASSERT_TRUE(game.started()) << game.startError();
    std::mt19937 rnd(seed);
    eng::Scene& scene = game.engine().scene();
    auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 400; ++i) {
      const auto controls = reachable(game.engine().scene());
      std::string step;
      const int kind = pick(20);
      if (kind < 13 && !controls.empty()) {
        const std::string& c =
            controls[static_cast<std::size_t>(pick(static_cast<int>(controls.size())))];
        step = c == "LockButton" ? "down " + c : "click " + c;
      } else if (kind < 15) {
        step = "wait " + std::to_string(pick(40) / 10.0);
      } else if (kind < 16) {
        step = "key back";
      } else if (kind < 17) {
        step = "up LockButton";
      } else if (kind < 18) {
        const char* texts[] = {"0", "1", "7", "120", "99999999999", "-5", "x"};
        step = std::string("type InputText ") + texts[pick(7)];
      } else {
        step = "frames " + std::to_string(1 + pick(5));
      }
      const std::string passing = gatePassingStep(scene);
      const bool gateWasShown = scene.findAny("Pn_Gate")->activeInHierarchy();
      game.mark();
      // A control may have gone (a page rebuilt) or a field be hidden: such steps just fail.
      game.tryRun(step);
      const std::vector<std::string> effects = game.effects();
      const bool linked = std::any_of(effects.begin(), effects.end(), [](const std::string& e) {
        return e.rfind("device link ", 0) == 0;
      });
      EXPECT_TRUE(!linked || (!passing.empty() && step == passing))
          << i << " " << step << ": a link opened without the gate's answer";
      if (!gateWasShown && scene.findAny("Pn_Gate")->activeInHierarchy()) ++gatesShown;
      if (linked) ++gatesPassed;
      if (game.engine().device().quitRequested()) break;
      expectInRange(game, std::to_string(i) + " " + step);
      if (HasFatalFailure() || HasFailure()) return;
    }
  }
  // Random play reaches the gate, and random taps on its keys hardly ever give the answer.
  EXPECT_GT(gatesShown, 0);
  EXPECT_LE(gatesPassed * 10, gatesShown) << gatesPassed << " of " << gatesShown << " passed";
}

}  // namespace
