// A toddler mashing a locked game: holding the lock (a quarter of the actions, long enough to
// ask the gate about half of those), tapping the gate's keys and anywhere on the screen, and
// pressing back, in seeded runs of 400 actions at four screen shapes. The gate must never let a
// run through: the game stays locked and nothing leaves it.
//
// GATE_MASHING_RUNS sets the number of runs (40 by default, 10 per shape); the figure the game
// is held to is measured with GATE_MASHING_RUNS=1000. Each run prints nothing; the test prints the
// runs, the unlocks and the wrong answers the gate judged, per run on average.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/controller.h"
#include "support/fixture.h"
#include "support/gate_probe.h"

namespace {

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

Rect rectOf(support::Game& game, const std::string& name) {
  const auto r = game.dump(name)["rect"];
  if (!r.is_array()) return {};
  return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

std::string tapIn(const Rect& r, std::mt19937& rng, double held) {
  std::uniform_real_distribution<double> u(0.2, 0.8);
  char buf[96];
  std::snprintf(buf, sizeof buf, "tap %d %d %.2f", static_cast<int>(r.x + r.w * u(rng)),
                static_cast<int>(r.y + r.h * u(rng)), held);
  return buf;
}

TEST(GateMashing, ALockedGameHoldsAgainstMashing) {
  const char* env = std::getenv("GATE_MASHING_RUNS");
  const int runs = env ? std::max(1, std::atoi(env)) : 40;
  const char* const shapes[] = {"1280x720", "1024x768", "720x1280", "2400x1080"};
  support::Pack pack;
  int unlocked = 0, wrong = 0, gates = 0;
  for (int run = 0; run < runs; ++run) {
    const std::string shape = shapes[run % 4];
    SCOPED_TRACE("run " + std::to_string(run) + " at " + shape);
    support::Game game(pack, {"--screen", shape, "--seed", std::to_string(run + 1)});
    game.run("call ChangeLng en");
    game.run("wait 2");
    game.run("down LockButton");
    game.run("wait 2");
    game.run("up LockButton");
    ASSERT_FALSE(game.dump("Pn_Block")["active"]);
    int w = 0, h = 0;
    std::sscanf(shape.c_str(), "%dx%d", &w, &h);
    const Rect screen{0, 0, static_cast<double>(w), static_cast<double>(h)};
    const Rect lock = rectOf(game, "LockButton");
    std::mt19937 rng(static_cast<unsigned>(run) * 7919u + 17u);
    std::uniform_real_distribution<double> u(0, 1);
    game.mark();
    const auto& gm = game.controller();
    int lastWrong = 0;
    for (int step = 0; step < 400; ++step) {
      const double pick = u(rng);
      const bool gateOpen = game.dump("Pn_Gate")["active"];
      if (pick < 0.25) {
        game.run(tapIn(lock, rng, 0.2 + 2.8 * u(rng)));  // a hold of 0.2-3 s
      } else if (pick < 0.6 && gateOpen) {
        // Any of the twelve keys: ten digits, erase and confirm.
        static const char* const keys[] = {"GateKey0", "GateKey1", "GateKey2",  "GateKey3",
                                           "GateKey4", "GateKey5", "GateKey6",  "GateKey7",
                                           "GateKey8", "GateKey9", "GateErase", "GateOk"};
        game.run(tapIn(rectOf(game, keys[static_cast<int>(u(rng) * 12)]), rng, 0.1));
      } else if (pick < 0.95) {
        game.run(tapIn(screen, rng, 0.05 + 0.3 * u(rng)));
      } else {
        game.run("key back");
      }
      game.run("wait " + std::to_string(0.1 + 0.4 * u(rng)));
      if (gm.gate.wrongInARow > lastWrong) wrong += gm.gate.wrongInARow - lastWrong;
      lastWrong = gm.gate.wrongInARow;
      gates += !gateOpen && game.dump("Pn_Gate")["active"].get<bool>();
    }
    bool left = false;
    for (const std::string& e : game.effects()) left |= e.rfind("device", 0) == 0;
    const bool open = game.dump("Pn_Block")["active"];
    unlocked += open || left;
    EXPECT_FALSE(open) << "the toddler unlocked the game";
    EXPECT_FALSE(left) << "something left the game";
  }
  std::printf(
      "gate mashing: %d runs of 400 actions, %d unlocked; per run %.1f gates opened, %.2f "
      "wrong answers judged\n",
      runs, unlocked, static_cast<double>(gates) / runs, static_cast<double>(wrong) / runs);
}

}  // namespace
