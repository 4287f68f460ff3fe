// The child lock (a long hold on the lock button), the rating dialog with its store and feedback
// links, the stored "rate" answer, leaving the game and links given by a button; the grown-ups'
// gate before every link, and a locked game that nothing leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using nlohmann::json;

const char* const kLockSound = "music_src play Music/DM-CGS-21";
const char* const kStore =
    "device link https://play.google.com/store/apps/details?id=studio.small.animals";
// Percent-encoded: the subject's brackets, the body's spaces and letters.
const char* const kMail =
    "device link mailto:feedback@small-studio.example?subject=%5Banimals%5D&body="
    "%D0%A7%D1%82%D0%BE%20%D0%B4%D0%BE%D0%B1%D0%B0%D0%B2%D0%B8%D1%82%D1%8C%20%D0%B2"
    "%20%D0%B8%D0%B3%D1%80%D1%83%20%28What%20to%20add%20to%20the%20game%29";

// The answer to the sum the gate shows ("347 + 125 = ?"), read as a grown-up reads it.
int gateAnswer(support::Game& game) {
  const std::string sum = game.dump("GateSum")["text"];
  int a = 0, b = 0;
  EXPECT_EQ(std::sscanf(sum.c_str(), "%d + %d = ?", &a, &b), 2) << sum;
  EXPECT_GE(a + b, 1000) << "four digits to type";
  EXPECT_LE(a + b, 9999) << "four digits to type";
  return a + b;
}

// Types a number on the gate's keys and confirms it; with `direct`, calls the keys' operations
// (as key presses that arrive after the gate has closed would).
void type(support::Game& game, int number, bool direct = false) {
  for (const char digit : std::to_string(number))
    game.run((direct ? "call GateKey " : "click GateKey") + std::string(1, digit));
  game.run(direct ? "call GateOk" : "click GateOk");
}

bool shown(support::Game& game, const std::string& name) {
  return game.dump(name)["active"];
}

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

// Toddlers hold buttons: a long hold on a locked game only asks the grown-ups' gate, and only
// the right sum typed on it turns the lock off.
TEST(ChildLock, ALongHoldWhileLockedAsksTheGateAndOnlyTheRightSumUnlocks) {
  struct Case {
    const char* name;
    const char* hold;
    int answer;                  // typed on the gate: 1 the right sum, 0 a wrong one, -1 nothing
    const char* then = nullptr;  // instead of typing
    bool unlocks = false;
  };
  const Case cases[] = {
      {"right sum", "2", 1, nullptr, true},
      {"hold of exactly 1.5 s, right sum", "1.5", 1, nullptr, true},
      {"wrong sum", "2", 0},
      {"gate closed", "2", -1, "click Pn_Gate_Close"},
      {"back key", "2", -1, "key back"},
  };
  support::Pack pack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lock l(pack);
    l.hold("2");
    ASSERT_FALSE(l.unlocked());
    // The lock button stays reachable while the controls are hidden.
    l.game.run("down LockButton");
    EXPECT_TRUE(l.hintShown());
    EXPECT_EQ(l.hint(), "");
    l.game.run(std::string("wait ") + c.hold);
    l.game.mark();
    l.game.run("up LockButton");
    EXPECT_FALSE(l.unlocked()) << "the hold alone does not unlock";
    EXPECT_FALSE(l.game.saw(kLockSound));
    ASSERT_TRUE(shown(l.game, "Pn_Gate"));
    if (c.answer >= 0) {
      const int right = gateAnswer(l.game);
      type(l.game, c.answer == 1 ? right : right + 1);
    } else {
      l.game.run(c.then);
      l.game.run("frames 1");
    }
    EXPECT_FALSE(shown(l.game, "Pn_Gate"));
    EXPECT_EQ(l.unlocked(), c.unlocks);
    EXPECT_EQ(l.game.saw(kLockSound), c.unlocks);
    const auto fx = l.game.effects();
    EXPECT_TRUE(std::none_of(fx.begin(), fx.end(), [](const std::string& e) {
      return e.rfind("device", 0) == 0;
    })) << "nothing leaves the game";
    // A short hold changes nothing, and the hint stays empty after the first locking.
    l.hold("0.5");
    EXPECT_EQ(l.unlocked(), c.unlocks);
    EXPECT_FALSE(shown(l.game, "Pn_Gate"));
    EXPECT_EQ(l.hint(), "");
  }
}

// The hint names the hold that really locks, in every language.
TEST(ChildLock, TheHintSaysTheRealHoldTime) {
  support::Pack pack;
  for (const char* code : {"ru", "en", "es", "fr", "de", "hi", "fi", "in"}) {
    SCOPED_TRACE(code);
    support::Game game(pack);
    game.run(std::string("call ChangeLng ") + code);
    const std::string hint = game.dump("BlockText")["text"];
    EXPECT_TRUE(hint.find("1.5") != std::string::npos || hint.find("1,5") != std::string::npos)
        << hint;
  }
}

TEST(ChildLock, AReleaseWithoutAPressCountsFromZero) {
  support::Pack pack;
  Lock l(pack);
  l.game.run("wait 0.4");  // 1.5 s since start
  l.game.run("up LockButton");
  EXPECT_FALSE(l.unlocked());
}

TEST(Rating, RateOpensTheStorePageAfterTheGateAndIsRememberedAtTheNextStart) {
  support::Pack pack;
  const std::string prefs = (pack.root() / "prefs.json").string();
  {
    Lock l(pack, {"--prefs", prefs});
    EXPECT_TRUE(shown(l.game, "buttonrate"));
    l.game.run("click buttonrate");
    EXPECT_TRUE(shown(l.game, "Pn_Rate"));
    l.game.mark();
    l.game.run("click ButtonRate");
    EXPECT_EQ(l.game.effects(), std::vector<std::string>{}) << "nothing before the gate";
    EXPECT_TRUE(shown(l.game, "Pn_Gate"));
    EXPECT_TRUE(shown(l.game, "Pn_Rate"));
    EXPECT_TRUE(shown(l.game, "buttonrate"));
    type(l.game, gateAnswer(l.game));
    EXPECT_EQ(l.game.effects(), std::vector<std::string>{kStore});
    EXPECT_FALSE(shown(l.game, "Pn_Gate"));
    EXPECT_FALSE(shown(l.game, "Pn_Rate"));
    EXPECT_FALSE(shown(l.game, "buttonrate"));
  }
  support::Game next(pack, {"--prefs", prefs});
  EXPECT_FALSE(next.dump("buttonrate")["active"]) << "hidden from the first frame";
}

TEST(Rating, FeedbackHandsOverTheMailLinkAfterTheGateThenQuits) {
  support::Pack pack;
  const std::string prefs = (pack.root() / "prefs.json").string();
  {
    Lock l(pack, {"--prefs", prefs});
    l.game.run("click buttonrate");
    l.game.mark();
    l.game.run("click ButtonRateExit");
    EXPECT_EQ(l.game.effects(), std::vector<std::string>{});
    type(l.game, gateAnswer(l.game));
    EXPECT_EQ(l.game.effects(), (std::vector<std::string>{kMail, "device quit"}));
    EXPECT_FALSE(shown(l.game, "Pn_Rate"));
    EXPECT_FALSE(shown(l.game, "buttonrate"));
  }
  support::Game next(pack, {"--prefs", prefs});
  EXPECT_FALSE(next.dump("buttonrate")["active"]);
}

// Every link out of the game waits behind the gate; only the right answer lets it through, and
// a wrong answer, the close button or the back key leave everything as it was.
TEST(Gate, OnlyTheRightAnswerOpensALink) {
  struct Way {
    const char* command;
    std::vector<std::string> out;
  };
  const Way ways[] = {
      {"click ButtonRate", {kStore}},
      {"click ButtonRateExit", {kMail, "device quit"}},
      {"call onOpenWeb https://example.org/a b?x=1&y=$(id);|",
       {"device link https://example.org/a b?x=1&y=$(id);|"}},
  };
  enum End { Right, Wrong, Close, Back };
  support::Pack pack;
  for (const Way& w : ways)
    for (End end : {Right, Wrong, Close, Back}) {
      SCOPED_TRACE(std::string(w.command) + " / " + "RWCB"[end]);
      Lock l(pack);
      l.game.run("click buttonrate");
      l.game.mark();
      l.game.run(w.command);
      ASSERT_TRUE(shown(l.game, "Pn_Gate"));
      EXPECT_EQ(l.game.dump("GateAnswer")["text"], "_ _ _ _");
      const int answer = gateAnswer(l.game);
      if (end == Right) type(l.game, answer);
      if (end == Wrong) type(l.game, answer + 1);
      if (end == Close) l.game.run("click Pn_Gate_Close");
      if (end == Back) l.game.run("key back");
      l.game.run("frames 1");
      EXPECT_FALSE(shown(l.game, "Pn_Gate"));
      EXPECT_EQ(l.game.effects(), end == Right ? w.out : std::vector<std::string>{});
      if (end == Right) continue;
      EXPECT_TRUE(shown(l.game, "Pn_Rate")) << "the dialog stays as it was";
      EXPECT_TRUE(shown(l.game, "buttonrate"));
      EXPECT_FALSE(shown(l.game, "Pn_Exit")) << "the back key only closed the gate";
      EXPECT_EQ(l.game.engine().prefs().getInt("rate", 0), 0);
      // Keys pressed after the gate has closed do nothing.
      type(l.game, answer, true);
      EXPECT_EQ(l.game.effects(), std::vector<std::string>{});
    }
}

// The gate asks a new sum each time, and shows the typed digits as they come.
TEST(Gate, AsksANewSumEachTime) {
  support::Pack pack;
  Lock l(pack);
  std::set<std::string> sums;
  for (int i = 0; i < 12; ++i) {
    l.game.run("call ButtonRate");
    sums.insert(l.game.dump("GateSum")["text"].get<std::string>());
    const std::string answer = std::to_string(gateAnswer(l.game));
    l.game.run(std::string("click GateKey") + answer[0]);
    EXPECT_EQ(l.game.dump("GateAnswer")["text"], std::string(1, answer[0]) + " _ _ _");
    l.game.run(std::string("click GateKey") + answer[1]);
    EXPECT_EQ(l.game.dump("GateAnswer")["text"], answer.substr(0, 1) + " " + answer[1] + " _ _");
    l.game.run("click Pn_Gate_Close");
  }
  EXPECT_GE(sums.size(), 4u);
}

// The gate speaks the player's language, chosen on the panel or with the language button.
TEST(Gate, TextsFollowTheLanguage) {
  struct Case {
    const char* choose;
    const char* title;
    const char* hint;
  };
  const Case cases[] = {
      {"click Lng_es", "Para adultos", "Para continuar, escriba la respuesta"},
      {"click Lng_hi", "बड़ों के लिए", "आगे बढ़ने के लिए उत्तर लिखें"},
      {"click Lng_ru", "Для взрослых", "Чтобы продолжить, наберите ответ"},
      {"click Lng_en", "For grown-ups", "To go on, type the answer"},
      // From English the language button steps to Spanish.
      {"click ButLng", "Para adultos", "Para continuar, escriba la respuesta"},
  };
  support::Pack pack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choose);
    support::Game game(pack);
    if (std::string(c.choose) == "click ButLng") {
      game.run("click Lng_en");
      game.run("wait 1");
    }
    game.run(c.choose);
    game.run("call onOpenWeb https://example.org");
    EXPECT_EQ(game.dump("GateTitle")["text"], c.title);
    EXPECT_EQ(game.dump("GateHint")["text"], c.hint);
  }
  // Each of the eight languages has texts of its own.
  std::set<std::string> titles, hints;
  for (const char* code : {"ru", "en", "es", "fr", "de", "hi", "fi", "in"}) {
    support::Game game(pack);
    game.run(std::string("click Lng_") + code);
    titles.insert(game.dump("GateTitle")["text"].get<std::string>());
    hints.insert(game.dump("GateHint")["text"].get<std::string>());
  }
  EXPECT_EQ(titles.size(), 8u);
  EXPECT_EQ(hints.size(), 8u);
}

// While the game is locked no way leads out but through the gate: no exit dialog, no rating
// dialog, no link, no quitting. Locking closes what was open.
TEST(ChildLock, NothingLeavesALockedGame) {
  const char* const open[] = {"", "Pn_Exit", "Pn_Rate", "gate"};
  support::Pack pack;
  for (const char* before : open) {
    SCOPED_TRACE(std::string("open when locking: ") + before);
    Lock l(pack);
    int answer = 0;
    if (std::string(before) == "gate") {
      l.game.run("click buttonrate");
      l.game.run("click ButtonRate");
      answer = gateAnswer(l.game);
    } else if (*before) {
      l.game.run(std::string("show ") + before);
    }
    l.hold("2");
    ASSERT_FALSE(l.unlocked());
    for (const char* p : {"Pn_Exit", "Pn_Rate", "Pn_Gate"}) EXPECT_FALSE(shown(l.game, p)) << p;
    l.game.mark();
    for (const char* c : {"call ExitRate", "call ButtonRate", "call ButtonRateExit", "call Exit",
                          "call onOpenWeb https://example.org", "frames 1"})
      l.game.run(c);
    if (answer) type(l.game, answer, true);
    EXPECT_EQ(l.game.effects(), std::vector<std::string>{});
    for (const char* p : {"Pn_Exit", "Pn_Rate", "Pn_Gate"}) EXPECT_FALSE(shown(l.game, p)) << p;
  }
}

// A grown-up can always leave a locked game: the back key asks the gate, and past it the game is
// unlocked and offers the exit. A wrong answer, the gate's close button or the back key again
// leave it locked with no way out shown.
TEST(ChildLock, LeavingALockedGameGoesThroughTheGate) {
  struct Case {
    const char* name;
    const char* end;  // "right", "wrong" or a command
    bool leaves;
  };
  const Case cases[] = {{"right sum", "right", true},
                        {"wrong sum", "wrong", false},
                        {"gate closed", "click Pn_Gate_Close", false},
                        {"back key again", "key back", false}};
  support::Pack pack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lock l(pack);
    l.hold("2");
    l.game.mark();
    l.game.run("key back");
    l.game.run("frames 1");
    ASSERT_TRUE(shown(l.game, "Pn_Gate"));
    EXPECT_FALSE(shown(l.game, "Pn_Exit"));
    const std::string end = c.end;
    if (end == "right" || end == "wrong") {
      type(l.game, gateAnswer(l.game) + (end == "wrong"));
    } else {
      l.game.run(end);
      l.game.run("frames 1");
    }
    EXPECT_FALSE(shown(l.game, "Pn_Gate"));
    EXPECT_EQ(l.unlocked(), c.leaves);
    EXPECT_EQ(shown(l.game, "Pn_Exit"), c.leaves);
    const auto fx = l.game.effects();
    EXPECT_TRUE(std::none_of(fx.begin(), fx.end(), [](const std::string& e) {
      return e.rfind("device", 0) == 0;
    })) << "leaving is the grown-up's choice on the exit dialog";
    if (!c.leaves) continue;
    l.game.run("click ButExitYes");
    EXPECT_TRUE(l.game.saw("device quit"));
  }
}

// The lock is remembered: a game locked when it was left starts locked (silently, with the way
// out still behind the gate), and one unlocked starts unlocked.
TEST(ChildLock, IsRememberedAcrossStarts) {
  support::Pack pack;
  const std::string dir = (pack.root() / "prefs").string();
  {
    Lock l(pack, {"--prefs-dir", dir});
    ASSERT_TRUE(l.unlocked());
    l.hold("2");
    ASSERT_FALSE(l.unlocked());
  }
  {
    support::Game game(pack, {"--prefs-dir", dir});
    EXPECT_FALSE(game.dump("Pn_Block")["active"]) << "locked from the first frame";
    EXPECT_FALSE(game.dump("Pn_Block2")["active"]);
    EXPECT_FALSE(game.saw(kLockSound));
    Lock l(pack, {"--prefs-dir", dir});
    EXPECT_FALSE(l.unlocked());
    EXPECT_EQ(l.hint(), "");
    l.game.run("key back");
    l.game.run("frames 1");
    EXPECT_TRUE(shown(l.game, "Pn_Gate")) << "the way out goes through the gate";
    l.game.run("click Pn_Gate_Close");
    l.hold("2");
    type(l.game, gateAnswer(l.game));
    ASSERT_TRUE(l.unlocked());
  }
  Lock next(pack, {"--prefs-dir", dir});
  EXPECT_TRUE(next.unlocked());
}

// Three wrong answers in a row pause the gate for a minute: it shows the time left and takes no
// answer, not even the right one; then it asks a new sum. Each further wrong answer pauses it
// twice as long; a right answer starts the count again.
TEST(Gate, PausesAfterThreeWrongAnswers) {
  support::Pack pack;
  Lock l(pack);
  auto wrong = [&] {
    l.game.run("call ButtonRate");
    type(l.game, gateAnswer(l.game) + 1);
  };
  for (int i = 0; i < 3; ++i) wrong();
  l.game.run("call ButtonRate");
  ASSERT_TRUE(shown(l.game, "Pn_Gate"));
  EXPECT_EQ(l.game.dump("GateSum")["text"], "");
  EXPECT_EQ(l.game.dump("GateHint")["text"], "Three wrong answers. Try again in 60 s");
  l.game.run("wait 20.5");
  EXPECT_EQ(l.game.dump("GateHint")["text"], "Three wrong answers. Try again in 40 s");
  l.game.mark();
  for (const char* k : {"GateKey1", "GateKey2", "GateKey3", "GateKey4", "GateKey5", "GateOk"})
    l.game.run(std::string("click ") + k);
  EXPECT_EQ(l.game.dump("GateAnswer")["text"], "_ _ _ _") << "no key answers";
  EXPECT_TRUE(shown(l.game, "Pn_Gate"));
  l.game.run("wait 40");
  EXPECT_EQ(l.game.dump("GateHint")["text"], "To go on, type the answer");
  const int answer = gateAnswer(l.game);
  wrong();  // a fourth: two minutes
  l.game.run("call ButtonRate");
  EXPECT_EQ(l.game.dump("GateHint")["text"], "Three wrong answers. Try again in 120 s");
  l.game.run("click Pn_Gate_Close");
  l.game.run("wait 120");
  l.game.run("call ButtonRate");
  l.game.mark();
  type(l.game, gateAnswer(l.game));
  EXPECT_EQ(l.game.effects(), std::vector<std::string>{kStore});
  EXPECT_GE(answer, 1000);
  for (int i = 0; i < 2; ++i) wrong();
  l.game.run("call ButtonRate");
  EXPECT_NE(l.game.dump("GateSum")["text"], "") << "two wrong answers after a right one: no pause";
}

TEST(Rating, FeedbackSettingsCannotAddPartsToTheMailLink) {
  // An address and a subject holding the link's own separators stay one part each.
  support::Pack pack;
  const auto data = pack.root() / "data";
  std::filesystem::create_directories(data);
  for (const char* f : {"scene.json", "texts.json"})
    std::filesystem::copy_file(std::filesystem::path(ANIMALS_SOURCE_DIR) / "data" / f, data / f);
  std::ofstream(data / "settings.json")
      << R"({"feedback": {"address": "a@b.example?cc=x@y.example", "subject": "hi&body=x #1"}})";
  Lock l(pack, {"--data", data.string()});
  l.game.run("click buttonrate");
  l.game.mark();
  l.game.run("click ButtonRateExit");
  type(l.game, gateAnswer(l.game));
  ASSERT_FALSE(l.game.effects().empty());
  const std::string link = l.game.effects()[0];
  EXPECT_EQ(link.substr(0, link.find("&body=")),
            "device link mailto:a@b.example%3Fcc%3Dx@y.example?subject=hi%26body%3Dx%20%231");
}

TEST(Leaving, ExitQuits) {
  support::Pack pack;
  Lock l(pack);
  l.game.run("key back");
  l.game.run("frames 1");
  l.game.mark();
  l.game.run("click ButExitYes");
  EXPECT_EQ(l.game.effects(), std::vector<std::string>{"device quit"});
}

}  // namespace
