// The catalogue page: building a page one button at a time, backgrounds, hidden and selected
// records, paging, stepping the animal card and the shuffle, on the real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/animal_button.h"
#include "core/controller.h"
#include "support/fixture.h"

namespace {

using game::Controller;
using nlohmann::json;

// The buttons under `level_roditel` as "NAME:ID" (ID of their AnimalButton), in child order.
std::vector<std::string> buttons(support::Game& g) {
  std::vector<std::string> out;
  const eng::GameObject* parent = g.engine().scene().findAny("level_roditel");
  for (std::size_t i = 0; i < parent->childCount(); ++i) {
    const eng::GameObject* b = parent->child(i);
    if (b->destroyPending()) continue;
    const auto* bm = b->get<game::AnimalButton>();
    out.push_back(b->name() + ":" + (bm ? std::to_string(bm->animal) : "-"));
  }
  return out;
}

// Name and ID both carry the record number: (36, 4) gives Level36:36 to Level39:39. Comparing with
// this list checks the order as well as the set of buttons.
std::vector<std::string> expectedButtons(int first, int count) {
  std::vector<std::string> out;
  for (int i = first; i < first + count; ++i)
    out.push_back("Level" + std::to_string(i) + ":" + std::to_string(i));
  return out;
}

// Times of the "PLAY" effects since the mark.
std::vector<std::string> playTimes(const support::Game& g) {
  std::vector<std::string> out;
  // A log line reads "[time] effect". For "[0.070] music_src play Music/PLAY" the "] " is at index
  // 6, so the text after it is compared whole and the five characters from index 1, "0.070", are
  // kept. Other sounds never match.
  for (const auto& l : g.since()) {
    const auto p = l.find("] ");
    if (p != std::string::npos && l.substr(p + 2) == "music_src play Music/PLAY")
      out.push_back(l.substr(1, p - 1));
  }
  return out;
}

// One time per PLAY of a build that starts at clock 0: one before the first button and one after
// each wait, so n buttons give n + 1 entries. For 4 buttons that is 0.000, 0.070, 0.140, 0.210 and
// 0.280. The three decimals must match the log's, since the lists are compared as text.
std::vector<std::string> buildTimes(int buttonsBuilt) {
  std::vector<std::string> out;
  char buf[16];
  for (int i = 0; i <= buttonsBuilt; ++i) {
    std::snprintf(buf, sizeof buf, "%.3f", 0.07 * i);
    out.push_back(buf);
  }
  return out;
}

TEST(BuildCat, StartGameShowsTheCatalogueAndBuildsPageOneOneButtonEvery70ms) {
  support::Pack pack;
  support::Game game(pack);
  game.mark();
  game.run("call StartGame");
  // The first button comes in the starting call.
  EXPECT_TRUE(game.dump("Pn_Start")["active"]);
  EXPECT_TRUE(game.state()["buildcat"]);
  EXPECT_EQ(buttons(game), expectedButtons(0, 1));
  // Buttons come at 0, 0.07, 0.14, 0.21, 0.28 and 0.35 s, which makes six by now.
  game.run("wait 0.35");
  EXPECT_EQ(buttons(game), expectedButtons(0, 6)) << "at 0.35 s";
  // This brings the clock to 0.83 s. Twelve waits of 0.07 s end at 0.84 s, so the build is still
  // running although its last button came at 0.77 s, and one more frame finishes it.
  game.run("wait 0.48");
  EXPECT_TRUE(game.state()["buildcat"]) << "the last wait ends at 0.84 s";
  game.run("frames 1");
  const json s = game.state();
  EXPECT_FALSE(s["buildcat"]);
  EXPECT_EQ(s["page"], 1);
  EXPECT_EQ(s["bc"], 1);
  EXPECT_EQ(s["test"], "Level11");
  EXPECT_EQ(s["routines"], json::array());
  EXPECT_EQ(playTimes(game), buildTimes(12))
      << "one PLAY before the first button and one after every wait";
  EXPECT_EQ(buttons(game), expectedButtons(0, 12));
  EXPECT_EQ(game.dump("mybg")["image"], s["buttonSprites"][0]);
  // The first, a middle and the last button stand for the whole page.
  for (int i : {0, 7, 11}) {
    const std::string b = "Level" + std::to_string(i);
    const json button = game.dump(b);
    SCOPED_TRACE(b);
    EXPECT_EQ(button["tag"], "Player");
    EXPECT_TRUE(button["active"]);
    EXPECT_FALSE(button["anim"]["an"]);
    EXPECT_EQ(game.dump(b + "/0")["image"], "Sprites/a" + std::to_string(i));
    EXPECT_EQ(game.dump(b + "/1")["imageColor"], s["colorar"][0]);
  }
}

TEST(BuildCat, PageNumbersChooseRecordsAndBackground) {
  struct Case {
    int page, first, count;
    int sprite;  // background after the build; -1: what the previous build left
  };
  const Case cases[] = {{2, 12, 12, 1},  {7, 72, 12, -1}, {0, 0, 12, -1}, {4, 36, 12, 3},
                        {10, 0, 12, -1}, {-3, 0, 12, -1}, {9, 96, 4, -1}, {3, 24, 12, 2},
                        {5, 48, 12, -1}, {1, 0, 12, 0}};
  support::Pack pack(100);
  support::Game game(pack);
  std::string background = game.dump("mybg")["image"];
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    game.mark();
    game.run("call BuildCat " + std::to_string(c.page));
    game.run("wait 1");
    EXPECT_EQ(buttons(game), expectedButtons(c.first, c.count));
    EXPECT_EQ(playTimes(game).size(), static_cast<std::size_t>(c.count + 1));
    const json s = game.state();
    EXPECT_EQ(s["page"], c.page);
    EXPECT_EQ(s["bc"], 1) << "building leaves the current page alone";
    if (c.sprite >= 0) background = s["buttonSprites"][static_cast<std::size_t>(c.sprite)];
    EXPECT_EQ(game.dump("mybg")["image"], background);
    if (c.sprite >= 0) {
      // The backgrounds of the pages either side, wrapping round, are the ones to decode ahead.
      std::vector<std::string> soon;
      for (const auto& p : game.engine().scene().picturesSoon()) soon.push_back(p ? p->name : "");
      const auto sprite = [&](int i) { return s["buttonSprites"][static_cast<std::size_t>(i)]; };
      EXPECT_EQ(soon,
                (std::vector<std::string>{sprite((c.sprite + 3) % 4), sprite((c.sprite + 1) % 4)}));
    }
  }
}

TEST(BuildCat, AShortLastPageBuildsTheRecordsThatExistAndEndsSooner) {
  // Page 4 starts at record 36, which leaves records 36 to 39 of the 40; page 5 would start at 48,
  // past the end.
  support::Pack pack(40);
  support::Game game(pack);
  game.mark();
  game.run("call BuildCat 4");
  game.run("wait 0.28");
  EXPECT_FALSE(game.state()["buildcat"]) << "four buttons: four waits";
  EXPECT_EQ(buttons(game), expectedButtons(36, 4));
  EXPECT_EQ(playTimes(game), buildTimes(4));
  game.mark();
  game.run("call BuildCat 5");
  EXPECT_FALSE(game.state()["buildcat"]) << "no record on the page: done at once";
  // Marking the log does not restart the clock: the time is still the 0.28 s that the first build
  // took. The PLAY that precedes the first button sounds even when no button follows.
  EXPECT_EQ(playTimes(game), std::vector<std::string>{"0.280"});
  game.run("frames 1");
  EXPECT_EQ(buttons(game), std::vector<std::string>{}) << "the old buttons are gone all the same";
}

TEST(BuildCat, SelectedRecordBecomesLastAndHiddenRecordKeepsItsPlace) {
  support::Pack pack;
  pack.animals()[3].skrit = true;
  pack.writeCatalogue();
  support::Game game(pack);
  game.controller().catalogue.records[5].selected = true;
  game.mark();
  game.run("call StartGame");
  game.run("wait 1");
  EXPECT_EQ(buttons(game), expectedButtons(0, 12))
      << "the hidden button is still built in its place";
  EXPECT_EQ(playTimes(game), buildTimes(12)) << "and still takes its 0.07 s";
  const json hidden = game.dump("Level3");
  EXPECT_FALSE(hidden["active"]);
  EXPECT_EQ(hidden["tag"], "Player");
  EXPECT_TRUE(game.dump("Level4")["active"]);
  EXPECT_TRUE(game.dump("Level5")["anim"]["an"]);
  EXPECT_FALSE(game.dump("Level6")["anim"]["an"]);
  EXPECT_EQ(game.state()["Last"], "Level5");

  // The next page has no selected record: Last keeps nothing of the destroyed button.
  game.run("call RightPesni");
  game.run("wait 1");
  EXPECT_EQ(buttons(game), expectedButtons(12, 12)) << "the hidden button went with the others";
  EXPECT_TRUE(game.state()["Last"].is_null());
  game.run("call LeftPesni");
  game.run("wait 1");
  EXPECT_EQ(game.state()["Last"], "Level5") << "the rebuilt page points Last at the new button";
}

TEST(Paging, ArrowsWrapThroughFourPagesAndDropThePendingQuestion) {
  support::Pack pack;
  support::Game game(pack);
  game.run("call StartGame");
  game.run("wait 1");
  struct Step {
    const char* op;
    int bc;
  };
  const Step steps[] = {{"LeftPesni", 4},  {"RightPesni", 1}, {"RightPesni", 2}, {"RightPesni", 3},
                        {"RightPesni", 4}, {"RightPesni", 1}, {"LeftPesni", 4},  {"LeftPesni", 3}};
  for (const auto& st : steps) {
    SCOPED_TRACE(std::string(st.op) + " to " + std::to_string(st.bc));
    game.controller().quizzes.question = 7;
    game.run(std::string("call ") + st.op);
    game.run("wait 1");
    const json s = game.state();
    EXPECT_EQ(s["chey_i"], 100);
    EXPECT_EQ(s["bc"], st.bc);
    EXPECT_EQ(s["page"], st.bc);
    EXPECT_EQ(buttons(game), expectedButtons(12 * (st.bc - 1), 12));
    EXPECT_EQ(game.dump("mybg")["image"], s["buttonSprites"][static_cast<std::size_t>(st.bc - 1)]);
  }
}

TEST(Paging, PressesDuringABuildMoveThePageWithoutBuilding) {
  support::Pack pack;
  support::Game game(pack);
  game.run("call StartGame");
  game.run("wait 1");
  game.mark();
  // Moves bc from 1 to 2 and starts building page 2. The second press, 0.1 s later, falls inside
  // that build's 0.84 s, so it moves bc on to 3 while page stays 2.
  game.run("call RightPesni");
  game.run("wait 0.1");
  game.run("call RightPesni");
  game.run("wait 1");
  json s = game.state();
  EXPECT_EQ(s["bc"], 3);
  EXPECT_EQ(s["page"], 2);
  EXPECT_EQ(buttons(game), expectedButtons(12, 12));
  // Twelve buttons give thirteen PLAYs; a second build would have added its own.
  EXPECT_EQ(playTimes(game).size(), 13u) << "one build only";
  game.run("call RightPesni");
  game.run("wait 1");
  EXPECT_EQ(game.state()["page"], 4) << "the next step goes on from bc";
}

TEST(Paging, StoppingAllRoutinesMidBuildEndsTheBuild) {
  support::Pack pack;
  support::Game game(pack);
  game.run("call StartGame");
  // By 0.3 s the buttons of 0, 0.07, 0.14, 0.21 and 0.28 s are there, five in all; the sixth was
  // due at 0.35 s.
  game.run("wait 0.3");
  game.controller().StopAllCoroutines();
  json s = game.state();
  // Stopping the routines must also clear this flag. If it stayed set, the arrows would take the
  // build as still running and would move bc without ever building again.
  EXPECT_FALSE(s["buildcat"]);
  EXPECT_EQ(s["routines"], json::array());
  game.run("wait 1");
  EXPECT_EQ(buttons(game), expectedButtons(0, 5)) << "the build stays where it was cut";
  game.run("call RightPesni");
  game.run("wait 1");
  EXPECT_EQ(buttons(game), expectedButtons(12, 12)) << "paging builds again";
}

TEST(Paging, ANewBuildReplacesOneStillRunning) {
  // A language chosen and the play button pressed within a build's 0.84 s: the second build
  // stops the first and removes its buttons, so the page holds its twelve, not nineteen.
  support::Pack pack;
  support::Game game(pack);
  game.run("click Lng_es");
  game.run("wait 0.3");
  game.run("click ButPlay");
  game.run("wait 3");
  // The child count is checked besides buttons(), which passes over children marked for
  // destruction.
  EXPECT_EQ(game.dump("level_roditel")["childCount"], 12);
  EXPECT_EQ(buttons(game), expectedButtons(0, 12));
  EXPECT_FALSE(game.state()["buildcat"]);
  // Two language choices in quick succession, and a build asked for by name mid-build.
  game.run("call ChangeLng en");
  game.run("wait 0.2");
  game.run("call ChangeLng de");
  game.run("wait 0.2");
  game.run("call BuildCat 2");
  game.run("wait 3");
  EXPECT_EQ(buttons(game), expectedButtons(12, 12));
  EXPECT_EQ(game.dump("level_roditel")["childCount"], 12);
}

// Card mode: the arrows step the animal card instead of paging.
struct Card {
  explicit Card(const support::Pack& pack, const std::string& lang = "en")
      : game(pack, {"--system-language", lang}) {
    game.run("call StartGame");
    game.run("wait 1");
    game.controller().catalogue.cardOpen = true;
  }
  // Steps from `from` on page `bc`; checks the card and returns the animal it shows.
  int step(int bc, int from, const char* op) {
    Controller& gm = game.controller();
    gm.catalogue.shownPage = bc;
    gm.catalogue.selected = from;
    game.mark();
    game.run(std::string("call ") + op);
    const json s = game.state();
    const int id = s["ID2"];
    const std::string a = "a" + std::to_string(id);
    const std::string lng = s["lng"];
    EXPECT_EQ(game.dump("PnAnimal_Text")["text"], lng + "-" + a);
    // kr tells which variant comes next: variant 2 was shown when kr is back to 0.
    EXPECT_EQ(game.dump("PnAnimal_Image")["image"], "Sprites/" + a + (s["kr"] == 0 ? "2" : "1"));
    EXPECT_TRUE(game.saw("music_src play Music/" + a + Controller::voiceSuffix(lng)));
    EXPECT_EQ(s["bc"], bc) << "no paging in card mode";
    EXPECT_EQ(s["buildcat"], false);
    return id;
  }
  support::Game game;
};

TEST(CardStepping, ArrowsStepWithinThePageAndWrap) {
  support::Pack pack;
  Card card(pack);
  struct Case {
    int bc, from;
    const char* op;
    int to;
  };
  // On page 2 the card moves within 12 to 23: left from 12 goes to 23, and right from 23 to 12.
  // Only the page's two ends wrap, so on page 3 right from 5 gives 6 and not 24.
  const Case cases[] = {{1, 0, "LeftPesni", 11},
                        {1, 11, "RightPesni", 0},
                        {2, 12, "LeftPesni", 23},
                        {2, 23, "RightPesni", 12},
                        {2, 21, "RightPesni", 22},
                        {2, 15, "LeftPesni", 14},
                        {3, 24, "LeftPesni", 35},
                        {3, 35, "RightPesni", 24},
                        {4, 36, "LeftPesni", 47},
                        {4, 47, "RightPesni", 36},
                        // A card opened on another page steps towards this one without jumping.
                        {3, 5, "RightPesni", 6},
                        {3, 40, "LeftPesni", 39}};
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.bc) + " " + c.op + " from " + std::to_string(c.from));
    EXPECT_EQ(card.step(c.bc, c.from, c.op), c.to);
  }
}

TEST(CardStepping, StopsTheAnimalSoundAndLeavesTheSelectionAlone) {
  support::Pack pack;
  Card card(pack, "ru");
  Controller& gm = card.game.controller();
  gm.catalogue.records[2].selected = true;
  gm.catalogue.cardOpen = false;  // out of card mode for the rebuild that highlights it
  card.game.run("call BuildCat 1");
  card.game.run("wait 1");
  gm.catalogue.cardOpen = true;
  gm.audio_src->setClip(card.game.engine().resources().clip("Music/a21"));
  gm.audio_src->play();
  const std::string name = card.game.dump("NamePesnia")["text"];
  EXPECT_EQ(card.step(1, 2, "RightPesni"), 3);
  EXPECT_TRUE(card.game.saw("audio_src stop"));
  EXPECT_TRUE(card.game.saw("music_src play Music/a3_golos")) << "Russian name voice";
  const json s = card.game.state();
  EXPECT_TRUE(s["questions"][2]["Down"]);
  EXPECT_FALSE(s["questions"][3]["Down"]);
  EXPECT_EQ(s["Last"], "Level2");
  EXPECT_EQ(card.game.dump("NamePesnia")["text"], name);
  EXPECT_TRUE(card.game.dump("Level2")["anim"]["an"]);
  EXPECT_FALSE(card.game.dump("Level3")["anim"]["an"]);
}

TEST(CardStepping, ShowsBothPictureVariants) {
  support::Pack pack;
  Card card(pack);
  std::vector<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    // Every round starts again from animal 4, so the card shows animal 5 each time and only the
    // picture variant can differ.
    card.step(1, 4, "RightPesni");
    seen.push_back(card.game.dump("PnAnimal_Image")["image"]);
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Sprites/a51"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Sprites/a52"), seen.end());
}

TEST(CardStepping, AShortLastPageWrapsWithinTheRecordsThatExist) {
  support::Pack pack(40);
  Card card(pack);
  // The page is cut to records 36 to 39, so right from 39 wraps to 36 instead of going on towards
  // 47.
  EXPECT_EQ(card.step(4, 39, "RightPesni"), 36);
  EXPECT_EQ(card.step(4, 36, "LeftPesni"), 39);
  EXPECT_EQ(card.step(4, 38, "RightPesni"), 39);
}

TEST(CardStepping, NeverStepsOffTheCatalogue) {
  // Without a page to wrap in (bc outside 1 to 4) the ends of the catalogue hold the card.
  support::Pack pack(40);
  Card card(pack);
  Controller& gm = card.game.controller();
  for (auto [from, op] : {std::pair{0, "LeftPesni"}, std::pair{39, "RightPesni"}}) {
    SCOPED_TRACE(op);
    gm.catalogue.shownPage = 0;
    gm.catalogue.selected = from;
    card.game.run(std::string("call ") + op);
    EXPECT_EQ(card.game.state()["ID2"], from);
  }
  EXPECT_EQ(card.step(0, 20, "RightPesni"), 21) << "inside the catalogue it steps without wrapping";
}

// The animal numbers in record order, read back from the records' sound names "aN".
std::vector<int> order(support::Game& g) {
  std::vector<int> out;
  for (const auto& q : g.controller().catalogue.records)
    out.push_back(std::stoi(q.SoundFile_Name.substr(1)));
  return out;
}

// Whether `perm` (new position -> old number) is one single cycle through every position.
bool singleCycle(const std::vector<int>& perm) {
  // Follows the numbers from position 0 until they lead back to it. {1, 2, 0} goes 0, 1, 2, 0 in
  // three steps, the full size, so it is one cycle; {1, 0, 2} is back after two steps and is not.
  // The bound on steps ends the walk when it never returns to 0. The list must not be empty, and
  // its values must be valid positions.
  std::size_t steps = 0;
  int at = 0;
  do {
    at = perm[static_cast<std::size_t>(at)];
    ++steps;
  } while (at != 0 && steps <= perm.size());
  return steps == perm.size();
}

TEST(Shuffle, EveryShuffleIsOneCycleThroughAllRecords) {
  for (int n : {2, 3, 48}) {
    SCOPED_TRACE(std::to_string(n) + " records");
    support::Pack pack(n);
    support::Game game(pack);
    std::vector<std::vector<int>> results;
    for (int round = 0; round < 12; ++round) {
      // Taken anew each round, because a shuffle works on the order the previous one left.
      const std::vector<int> before = order(game);
      game.run("call Random");
      game.run("wait 1");
      const std::vector<int> after = order(game);
      std::vector<int> perm(after.size());
      // perm[i]: where the record now at i was before.
      for (std::size_t i = 0; i < after.size(); ++i)
        perm[i] =
            static_cast<int>(std::find(before.begin(), before.end(), after[i]) - before.begin());
      // One cycle through all records also means that no record keeps its place.
      EXPECT_TRUE(singleCycle(perm)) << "round " << round;
      results.push_back(perm);
    }
    if (n == 3) {
      // B, C, A and C, A, B are the only results, and both come up.
      EXPECT_NE(std::find(results.begin(), results.end(), std::vector<int>{1, 2, 0}),
                results.end());
      EXPECT_NE(std::find(results.begin(), results.end(), std::vector<int>{2, 0, 1}),
                results.end());
    }
  }
}

TEST(Shuffle, RebuildsPageOneAndKeepsPageSelectionAndFlags) {
  support::Pack pack;
  support::Game game(pack);
  game.run("call StartGame");
  game.run("wait 1");
  game.run("call RightPesni");
  game.run("wait 1");
  game.run("call RightPesni");
  game.run("wait 1");
  Controller& gm = game.controller();
  gm.catalogue.records[30].selected = true;
  gm.catalogue.selected = 30;
  game.run("call Random");
  game.run("wait 1");
  const std::vector<int> now = order(game);
  json s = game.state();
  EXPECT_EQ(s["page"], 1);
  EXPECT_EQ(s["bc"], 3);
  EXPECT_EQ(s["ID2"], 30);
  const auto moved = static_cast<std::size_t>(std::find(now.begin(), now.end(), 30) - now.begin());
  for (std::size_t i = 0; i < now.size(); ++i)
    EXPECT_EQ(s["questions"][i]["Down"], i == moved) << i;
  // Page 1 shows the records now numbered 0 to 11.
  EXPECT_EQ(buttons(game), expectedButtons(0, 12));
  for (int i : {0, 11})
    EXPECT_EQ(game.dump("Level" + std::to_string(i) + "/0")["image"],
              "Sprites/a" + std::to_string(now[static_cast<std::size_t>(i)]));
  game.run("call RightPesni");
  game.run("wait 1");
  EXPECT_EQ(game.state()["page"], 4) << "paging goes on from bc, not from the page shown";
}

TEST(Shuffle, OneRecordStaysAndDuringABuildNothingIsRebuilt) {
  support::Pack one(1);
  support::Game single(one);
  single.mark();
  single.run("call Random");
  single.run("wait 1");
  EXPECT_EQ(order(single), std::vector<int>{0});
  EXPECT_EQ(buttons(single), expectedButtons(0, 1));
  // Nothing was built before the shuffle, so its build starts at clock 0 and its single button
  // gives PLAYs at 0.000 and 0.070.
  EXPECT_EQ(playTimes(single), buildTimes(1));

  support::Pack pack;
  support::Game game(pack);
  game.run("call StartGame");
  game.run("wait 0.1");
  game.mark();
  game.run("call Random");
  game.run("wait 1");
  // The records are shuffled even though a build is running, and since a shuffle leaves no record
  // in place, record 0 cannot still be first.
  EXPECT_NE(order(game)[0], 0);
  // A full build has thirteen PLAYs. Those at 0 and 0.07 s came before the mark at 0.1 s, which
  // leaves eleven; a rebuild would have added more.
  EXPECT_EQ(playTimes(game).size(), 11u) << "only the running build goes on";
  EXPECT_EQ(game.state()["page"], 1);
}

}  // namespace
