// Dialogs and the animal card hold the screen: touches behind them (the runner's `tap`, hit
// tested as the desktop does) reach nothing; no close cross lies over a control of what is
// beneath, on any of the four screen shapes; a second tap right after a panel closed is let go
// of; and the back key closes what is open before it offers the exit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/hit.h"
#include "platform/scene/elements.h"
#include "platform/scene/view.h"
#include "support/fixture.h"

namespace {

using eng::GameObject;
using nlohmann::json;

// The catalogue in English with page 1 built, on a screen of `screen`.
struct Screen {
  explicit Screen(const support::Pack& pack, const std::string& screen = "1280x720")
      : game(pack, {"--system-language", "en", "--screen", screen}) {
    game.run("click Lng_en");
    game.run("wait 2");
  }
  // The centre of `name` on the screen, in pixels, as `dump` gives its rectangle.
  std::string centre(const std::string& name) {
    const json r = game.dump(name)["rect"];
    EXPECT_TRUE(r.is_array()) << name;
    if (!r.is_array()) return "0 0";
    const double x = r[0].get<double>() + r[2].get<double>() / 2,
                 y = r[1].get<double>() + r[3].get<double>() / 2;
    return std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
  }
  void tap(const std::string& name, const std::string& hold = "") {
    game.run("tap " + centre(name) + (hold.empty() ? "" : " " + hold));
  }
  bool shown(const std::string& name) { return game.dump(name)["activeInHierarchy"]; }
  support::Game game;
};

// How each panel is opened, as its player opens it, and its close cross.
struct Panel {
  const char* name;
  std::vector<std::string> open;
  const char* cross;
};
const Panel kPanels[] = {
    {"PnAnimal", {"click Level5", "wait 3", "click Level5"}, "CardClose"},
    {"Pn_Pesni", {"click Level5", "wait 3", "click ButInfo"}, "Pn_Pesni_Close"},
    {"PnProverNew", {"click ButQuizWhere"}, "PnProverNew_Close"},
    {"Pn_Timer", {"click ButTimer"}, "Pn_Timer_Close"},
    {"Pn_Rate", {"click buttonrate"}, "Pn_Rate_Close"},
    {"Pn_Exit", {"click ButExit"}, "Pn_Exit_Close"},
    {"PnLng", {"click ButShowLng"}, nullptr},
    {"AdFull", {"show AdFull"}, "AdFull_Close"},
    {"Pn_Gate", {"click buttonrate", "click ButtonRate"}, "Pn_Gate_Close"},
};

bool inside(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// While a panel is open, a tap on each control of the catalogue behind it (where the panel's own
// controls leave room) does nothing at all: the dice start no random play, no animal plays.
TEST(Dialogs, NothingBehindAnOpenPanelReacts) {
  support::Pack pack;
  for (const Panel& p : kPanels) {
    SCOPED_TRACE(p.name);
    Screen s(pack);
    for (const std::string& c : p.open) s.game.run(c);
    s.game.run("wait 1");
    ASSERT_TRUE(s.shown(p.name));
    GameObject* panel = s.game.session().select(p.name);
    const eng::Screen sc = s.game.engine().screen();
    const auto view = eng::View::fit(sc.width, sc.height, s.game.engine().layout());
    int tried = 0;
    for (const char* behind : {"ButAnimRandom", "Level0", "Level11", "ArrowRight", "ButQuizName",
                               "ButQuizSound", "ButPlayStop", "ButExit", "LockButton"}) {
      // Where the panel has a control of its own over that point, the tap is the panel's.
      GameObject* b = s.game.session().select(behind);
      bool ownControl = false;
      s.game.engine().scene().forEach([&](GameObject& o) {
        if (o.activeInHierarchy() && eng::isControl(o) && inside(o, *panel)) {
          const auto r = view.rectOf(o), t = view.rectOf(*b);
          const float x = (*t)[0] + (*t)[2] / 2, y = (*t)[1] + (*t)[3] / 2;
          ownControl |=
              x >= (*r)[0] && x <= (*r)[0] + (*r)[2] && y >= (*r)[1] && y <= (*r)[1] + (*r)[3];
        }
        return true;
      });
      if (ownControl) continue;
      ++tried;
      const json before = s.game.state();
      s.game.mark();
      s.tap(behind, std::string(behind) == "LockButton" ? "2" : "");
      s.game.run("wait 0.5");
      EXPECT_EQ(s.game.effects(), std::vector<std::string>{}) << behind;
      json after = s.game.state();
      for (const char* moving : {"time", "audio_src", "music_src", "ads", "analytics"})
        after[moving] = before[moving];
      EXPECT_EQ(after, before) << behind;
      EXPECT_TRUE(s.shown(p.name));
    }
    EXPECT_GE(tried, 5);
  }
}

// No close cross lies over a control of what is beneath it, on the four screen shapes: a quick
// double tap on a cross never reaches what the panel covered.
TEST(Dialogs, NoCloseCrossLiesOverAControlBeneath) {
  support::Pack pack;
  for (const char* screen : {"720x1280", "1024x768", "1280x720", "1920x1080"}) {
    for (const Panel& p : kPanels) {
      if (!p.cross) continue;
      SCOPED_TRACE(std::string(screen) + " " + p.name);
      Screen s(pack, screen);
      for (const std::string& c : p.open) s.game.run(c);
      s.game.run("wait 1");
      ASSERT_TRUE(s.shown(p.cross));
      const json cross = s.game.dump(p.cross)["rect"];
      GameObject* panel = s.game.session().select(p.name);
      // What is beneath: the controls a touch reaches once the panel has gone.
      panel->setActive(false);
      std::vector<GameObject*> reachable;
      s.game.engine().scene().forEach([&](GameObject& o) {
        if (o.activeInHierarchy() && eng::isControl(o) &&
            eng::hitTest(s.game.engine().scene(), o.position()) == &o)
          reachable.push_back(&o);
        return true;
      });
      panel->setActive(true);
      int beneath = 0;
      for (GameObject* q : reachable) {
        GameObject& o = *q;
        const json r = s.game.dump(o.name())["rect"];
        if (!r.is_array()) continue;
        ++beneath;
        const bool apart = cross[0].get<double>() + cross[2].get<double>() < r[0] ||
                           r[0].get<double>() + r[2].get<double>() < cross[0] ||
                           cross[1].get<double>() + cross[3].get<double>() < r[1] ||
                           r[1].get<double>() + r[3].get<double>() < cross[1];
        EXPECT_TRUE(apart) << p.cross << " " << cross << " lies over " << o.name() << " " << r;
      }
      EXPECT_GE(beneath, 3) << "controls are beneath";
    }
  }
}

// A second tap within 0.4 s of a panel closing does not reach what was under it; later it does.
TEST(Dialogs, ASecondTapRightAfterAPanelClosedIsLetGo) {
  struct Case {
    const char* after;  // between the tap on the cross and the tap on the dice
    bool reaches;
  };
  support::Pack pack;
  for (const Case& c : {Case{"frames 0", false}, Case{"wait 0.1", false}, Case{"wait 0.39", false},
                        Case{"wait 0.41", true}, Case{"wait 2", true}}) {
    SCOPED_TRACE(c.after);
    Screen s(pack);
    s.game.run("click buttonrate");
    s.game.run("wait 1");
    s.tap("Pn_Rate_Close");
    EXPECT_FALSE(s.shown("Pn_Rate")) << "the cross closes it";
    s.game.run(c.after);
    s.tap("ButAnimRandom");
    EXPECT_EQ(s.game.dump("ButAnimRandom")["anim"]["enabled"], c.reaches);
    EXPECT_EQ(s.game.state()["TypePesnia"] == 2, c.reaches);
  }
  // A double tap on the card's cross closes the card and touches nothing else.
  Screen s(pack);
  s.game.run("click Level5");
  s.game.run("wait 3");
  s.game.run("click Level5");
  ASSERT_TRUE(s.shown("PnAnimal"));
  const json before = s.game.state();
  s.tap("CardClose");
  s.game.run("wait 0.15");
  s.game.mark();
  s.game.run("tap " + s.centre("CardClose"));
  s.game.run("wait 0.5");
  s.game.run("tap " + s.centre("CardClose"));
  EXPECT_FALSE(s.shown("PnAnimal"));
  EXPECT_EQ(s.game.effects(), std::vector<std::string>{});
  EXPECT_EQ(s.game.state()["chey_i"], 100) << "no quiz started";
  EXPECT_EQ(s.game.state()["routines"], before["routines"]);
}

// The back key closes the panel on top, as its cross does, before anything else; only with
// nothing open does it offer the exit. While locked it only closes the grown-ups' gate.
TEST(Dialogs, TheBackKeyClosesWhatIsOpenFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> open;
    std::vector<std::string> closed;      // shown before, hidden after the key
    bool exit;                            // the exit dialog is offered
    std::vector<std::string> stays = {};  // still shown after the key
  };
  const std::vector<Case> cases = {
      {"nothing open", {}, {}, true},
      {"card", {"click Level5", "wait 3", "click Level5"}, {"PnAnimal"}, false},
      {"information", {"click Level5", "wait 3", "click ButInfo"}, {"Pn_Pesni"}, false},
      {"where-is-it quiz", {"click ButQuizWhere"}, {"PnProverNew"}, false},
      {"sleep timer", {"click ButTimer"}, {"Pn_Timer"}, false},
      {"rating", {"click buttonrate"}, {"Pn_Rate"}, false},
      {"gate over the rating",
       {"click buttonrate", "click ButtonRate"},
       {"Pn_Gate"},
       false,
       {"Pn_Rate"}},
      {"exit dialog", {"click ButExit"}, {"Pn_Exit"}, false},
      {"full-screen advert", {"show AdFull"}, {"AdFull"}, false},
      {"language panel", {"click ButShowLng"}, {}, true, {"PnLng"}},
      {"locked", {"down LockButton", "wait 2", "up LockButton"}, {}, false},
      {"gate of the locked game",
       {"down LockButton", "wait 2", "up LockButton", "down LockButton", "wait 2", "up LockButton"},
       {"Pn_Gate"},
       false},
  };
  support::Pack pack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s(pack);
    for (const std::string& cmd : c.open) s.game.run(cmd);
    s.game.run("wait 1");
    for (const std::string& p : c.closed) ASSERT_TRUE(s.shown(p)) << p;
    s.game.mark();
    s.game.run("key back");
    s.game.run("frames 1");
    for (const std::string& p : c.closed) EXPECT_FALSE(s.shown(p)) << p;
    EXPECT_EQ(s.shown("Pn_Exit"), c.exit);
    EXPECT_FALSE(s.game.saw("device quit"));
    EXPECT_FALSE(s.game.state()["spaunimage"]) << "a card closed by the key leaves card mode";
    for (const std::string& p : c.stays) EXPECT_TRUE(s.shown(p)) << p;
  }
}

// The lock, the rating and timer buttons and the clock stay clear of every dialog that lets the
// game show around it (one without a cover of its own), on the screen shapes of phones, tablets
// and wide screens: none of them is drawn over a dialog's panel.
TEST(Dialogs, TheLockAndThePlayerControlsStayClearOfEveryPanel) {
  const char* const shapes[] = {"720x1280", "1024x768", "1280x720", "1920x1080", "2400x1080"};
  const std::pair<const char*, const char*> panels[] = {{"Pn_Timer", "Pn_Timer_bg"},
                                                        {"Pn_Rate", "Pn_Rate_bg"},
                                                        {"Pn_Exit", "Pn_Exit_bg"},
                                                        {"Pn_Pesni", "Pn_Pesni_bg"},
                                                        {"PnLng", "PnLng"}};
  const char* const controls[] = {"LockButton",  "buttonrate",  "ButTimer",
                                  "ButTimerOff", "Text_TImer2", "Pn_Block2_bg"};
  support::Pack pack;
  for (const char* shape : shapes) {
    Screen s(pack, shape);
    for (const auto& [panel, bg] : panels) {
      SCOPED_TRACE(std::string(shape) + " " + panel);
      const Panel* open = nullptr;
      for (const Panel& p : kPanels)
        if (std::string(p.name) == panel) open = &p;
      ASSERT_NE(open, nullptr);
      for (const std::string& c : open->open) s.game.run(c);
      ASSERT_TRUE(s.shown(panel));
      const json d = s.game.dump(bg)["rect"];
      for (const char* c : controls) {
        const json r = s.game.dump(c)["rect"];
        const bool apart = d[0].get<double>() + d[2].get<double>() <= r[0] ||
                           r[0].get<double>() + r[2].get<double>() <= d[0] ||
                           d[1].get<double>() + d[3].get<double>() <= r[1] ||
                           r[1].get<double>() + r[3].get<double>() <= d[1];
        EXPECT_TRUE(apart) << c << " " << r << " is drawn over " << bg << " " << d;
      }
      s.game.run(std::string("hide ") + panel);
      s.game.run("wait 0.5");
    }
  }
}

// The animal card's picture box takes at least a third of the screen on every shape.
TEST(Dialogs, TheCardsPictureBoxTakesAThirdOfTheScreen) {
  support::Pack pack;
  for (const char* shape :
       {"720x1280", "1024x768", "1280x720", "1920x1080", "2400x1080", "1080x1080", "1080x2400"}) {
    SCOPED_TRACE(shape);
    Screen s(pack, shape);
    for (const std::string& c : kPanels[0].open) s.game.run(c);
    ASSERT_TRUE(s.shown("PnAnimal"));
    int w = 0, h = 0;
    std::sscanf(shape, "%dx%d", &w, &h);
    const json r = s.game.dump("PnAnimal_Image")["rect"];
    EXPECT_GE(r[2].get<double>() * r[3].get<double>(), w * h / 3.0) << r;
  }
}

}  // namespace
