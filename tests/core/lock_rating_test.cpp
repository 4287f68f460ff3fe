// The child lock (a long hold on the lock button), the rating dialog with its store and feedback
// links, the stored "rate" answer, leaving the game and links given by a button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using nlohmann::json;

const char* const kLockSound = "music_src play Music/DM-CGS-21";

// The catalogue in English, page 1 built; the clock at 1.1 s so that a press moment is not a
// whole number of seconds.
struct Lock {
  explicit Lock(const support::Pack& pack, std::vector<std::string> args = {})
      : game(pack, std::move(args)) {
    game.run("call StartGame");
    game.run("wait 1.1");
  }
  void hold(const std::string& seconds) {
    game.run("down LockButton");
    game.run("wait " + seconds);
    game.run("up LockButton");
  }
  bool unlocked() {
    const bool a = game.dump("Pn_Block")["active"], b = game.dump("Pn_Block2")["active"];
    EXPECT_EQ(a, b) << "the two groups go together";
    return a;
  }
  std::string hint() { return game.dump("BlockText")["text"]; }
  bool hintShown() { return game.dump("BlockText")["active"]; }
  support::Game game;
};

TEST(ChildLock, AHoldOfAtLeastOneAndAHalfSecondsLocks) {
  struct Case {
    const char* seconds;
    bool locks;
    const char* later = "0";  // further play before the press
  };
  for (const Case c : {Case{"1.4", false}, Case{"1.5", true}, Case{"2", true},
                       Case{"1.5", true, "300.7"}, Case{"1.49", false, "300.7"}}) {
    SCOPED_TRACE(std::string(c.seconds) + " after " + c.later);
    support::Pack pack;
    Lock l(pack);
    l.game.run(std::string("wait ") + c.later);
    const std::string before = l.hint();
    ASSERT_FALSE(before.empty());
    l.game.run("down LockButton");
    EXPECT_TRUE(l.hintShown());
    l.game.run("wait " + std::string(c.seconds));
    l.game.mark();
    l.game.run("up LockButton");
    EXPECT_FALSE(l.hintShown()) << "hidden on release, whatever the hold";
    EXPECT_EQ(l.game.state()["timeNow"], 0);
    EXPECT_EQ(l.unlocked(), !c.locks);
    EXPECT_EQ(l.game.saw(kLockSound), c.locks);
    EXPECT_EQ(l.hint(), c.locks ? "" : before);
  }
}

TEST(ChildLock, ASecondLongHoldUnlocksAndTheHintStaysEmpty) {
  support::Pack pack;
  Lock l(pack);
  l.hold("2");
  ASSERT_FALSE(l.unlocked());
  // The lock button stays reachable while the controls are hidden.
  l.game.run("down LockButton");
  EXPECT_TRUE(l.hintShown());
  EXPECT_EQ(l.hint(), "");
  l.game.run("wait 2");
  l.game.mark();
  l.game.run("up LockButton");
  EXPECT_TRUE(l.unlocked());
  EXPECT_TRUE(l.game.saw(kLockSound));
  l.hold("0.5");
  EXPECT_TRUE(l.unlocked());
  EXPECT_EQ(l.hint(), "");
}

TEST(ChildLock, AReleaseWithoutAPressCountsFromZero) {
  support::Pack pack;
  Lock l(pack);
  l.game.run("wait 0.4");  // 1.5 s since start
  l.game.run("up LockButton");
  EXPECT_FALSE(l.unlocked());
}

TEST(Rating, RateOpensTheStorePageAndIsRememberedAtTheNextStart) {
  support::Pack pack;
  const std::string prefs = (pack.root() / "prefs.json").string();
  {
    Lock l(pack, {"--prefs", prefs});
    EXPECT_TRUE(l.game.dump("buttonrate")["active"]);
    l.game.run("click buttonrate");
    EXPECT_TRUE(l.game.dump("Pn_Rate")["active"]);
    l.game.mark();
    l.game.run("click ButtonRate");
    EXPECT_EQ(
        l.game.effects(),
        std::vector<std::string>{
            "device link https://play.google.com/store/apps/details?id=studio.small.animals"});
    EXPECT_FALSE(l.game.dump("Pn_Rate")["active"]);
    EXPECT_FALSE(l.game.dump("buttonrate")["active"]);
  }
  support::Game next(pack, {"--prefs", prefs});
  EXPECT_FALSE(next.dump("buttonrate")["active"]) << "hidden from the first frame";
}

TEST(Rating, FeedbackHandsOverTheMailLinkThenQuits) {
  support::Pack pack;
  const std::string prefs = (pack.root() / "prefs.json").string();
  {
    Lock l(pack, {"--prefs", prefs});
    l.game.run("click buttonrate");
    l.game.mark();
    l.game.run("click ButtonRateExit");
    EXPECT_EQ(l.game.effects(),
              (std::vector<std::string>{
                  "device link mailto:feedback@small-studio.example?subject=[animals]&body=Что "
                  "добавить в игру (What to add to the game)",
                  "device quit"}));
    EXPECT_FALSE(l.game.dump("Pn_Rate")["active"]);
    EXPECT_FALSE(l.game.dump("buttonrate")["active"]);
  }
  support::Game next(pack, {"--prefs", prefs});
  EXPECT_FALSE(next.dump("buttonrate")["active"]);
}

TEST(Leaving, ExitQuitsAndButtonLinksGoOutUnchanged) {
  support::Pack pack;
  Lock l(pack);
  l.game.mark();
  l.game.run("call onOpenWeb https://example.org/a b?x=1&y=$(id);|");
  EXPECT_EQ(l.game.effects(),
            std::vector<std::string>{"device link https://example.org/a b?x=1&y=$(id);|"});
  l.game.run("key back");
  l.game.run("frames 1");
  l.game.mark();
  l.game.run("click ButExitYes");
  EXPECT_EQ(l.game.effects(), std::vector<std::string>{"device quit"});
}

}  // namespace
