// Bubbles: start-up, floating and bouncing, gliding, growth, touches, the photo bubble, removal by
// a touch on an animal and leaving card mode, on the real game with a generated pack.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "bubbles/bubble.h"
#include "core/controller.h"
#include "platform/scene/elements.h"
#include "support/fixture.h"

namespace {

using nlohmann::json;

// The game with the bubble panel shown; bubbles are copied from the template by hand so that
// each test chooses the position and the controller's state the bubble starts with.
struct Bubbles {
  explicit Bubbles(const support::Pack& pack, std::vector<std::string> args = {})
      : game(pack, std::move(args)) {
    gm = &game.controller();
    game.run("show Pn_game");
  }
  // A bubble under the panel at local position `at`, tagged as every bubble is; its start-up
  // and first step run with the next frame.
  game::Bubble& make(eng::Vec3 at = {}) {
    eng::GameObject& b = game.engine().scene().instantiate(*gm->sharik, gm->Pn_game, {}, 0);
    b.setLocalPosition(at);
    b.setTag("Finish");
    return *b.get<game::Bubble>();
  }
  game::Bubble& started(eng::Vec3 at = {}) {
    game::Bubble& p = make(at);
    game.run("frames 1");
    return p;
  }
  static std::string picture(const game::Bubble& p) {
    const auto* img = p.gameObject().get<eng::Image>();
    return img && img->picture ? img->picture->name : "";
  }
  int bubbles() {
    int n = 0;
    game.engine().scene().forEachWithTag("Finish", [&](eng::GameObject&) { ++n; });
    return n;
  }
  support::Game game;
  game::Controller* gm = nullptr;
};

TEST(BubbleStart, PicturesDirectionNameAndSizeTarget) {
  support::Pack pack;
  Bubbles b(pack);
  b.gm->catalogue.selected = 7;
  std::set<int> nextTouches;
  std::set<float> directions;
  std::set<std::string> suffixes;
  for (int i = 0; i < 24; ++i) {
    game::Bubble& p = b.make({30, -40, 0});
    eng::GameObject& o = p.gameObject();
    o.get<eng::Image>()->picture = b.gm->picture("Sprites/a31");  // the creator's picture
    o.setLocalScale({1.4f, 1.4f, 1});
    const std::string before = o.name();
    b.game.run("frames 1");

    EXPECT_EQ(p.animal(), 7);
    // Picture "2" exactly when the next touch brings picture "1" (nextTouch 1).
    EXPECT_EQ(Bubbles::picture(p), p.nextTouch() == 1 ? "Sprites/a72" : "Sprites/a71");
    EXPECT_EQ(p.speedx, p.speedy);
    EXPECT_EQ(std::abs(p.speedx), 60.0f);
    ASSERT_EQ(o.name().rfind(before + "_", 0), 0u) << o.name();
    suffixes.insert(o.name().substr(before.size() + 1));
    // No question pending: the stored position is where it started, the target the larger size.
    EXPECT_EQ(p.x, 30.0f);
    EXPECT_EQ(p.y, -40.0f);
    EXPECT_EQ(p.maxScale, 1.8f);
    EXPECT_NEAR(o.localScale().x, 0.3f + 0.011f, 1e-5) << "the creator's scale is replaced";
    nextTouches.insert(p.nextTouch());
    directions.insert(p.speedx);
  }
  EXPECT_EQ(nextTouches, (std::set<int>{0, 1}));
  EXPECT_EQ(directions, (std::set<float>{-60.0f, 60.0f}));
  EXPECT_EQ(suffixes, (std::set<std::string>{"0", "1", "2", "3"}))
      << "bounded by the template's four pictures";
}

TEST(BubbleStart, AnimalAndSizeTargetFollowThePendingQuestion) {
  struct Case {
    int chey_i;
    int animal;
    float max_size;
  };
  // A pending question that names a record gives its animal; 100 or a number outside the
  // catalogue gives the selected one. Any pending question aims at the smaller size.
  for (const Case c : {Case{100, 4, 1.8f}, Case{9, 9, 1.2f}, Case{0, 0, 1.2f}, Case{60, 4, 1.2f},
                       Case{-1, 4, 1.2f}}) {
    SCOPED_TRACE(c.chey_i);
    support::Pack pack;
    Bubbles b(pack);
    b.gm->catalogue.selected = 4;
    b.gm->quizzes.question = c.chey_i;
    game::Bubble& p = b.started();
    EXPECT_EQ(p.animal(), c.animal);
    EXPECT_EQ(p.maxScale, c.max_size);
    const std::string base = "Sprites/a" + std::to_string(c.animal);
    EXPECT_EQ(Bubbles::picture(p), base + (p.nextTouch() == 1 ? "2" : "1"));
    b.gm->quizzes.question = 100;  // a later change does not move the target
    b.game.run("wait 2");
    EXPECT_GE(p.xscale, c.max_size);
    EXPECT_LT(p.xscale, c.max_size + 0.012f);
  }
}

TEST(BubbleFloat, SpeedFactorFollowsThePlaybackRate) {
  struct Case {
    float gspeed;
    float factor;
  };
  for (const Case c : {Case{0.6f, 0.1f}, Case{1.0f, 1.0f}, Case{1.5f, 2.5f}}) {
    SCOPED_TRACE(c.gspeed);
    support::Pack pack;
    Bubbles b(pack);
    b.gm->quizzes.question = 3;
    b.gm->player.animalSpeed = c.gspeed;
    game::Bubble& p = b.started();
    const float dir = p.speedx / 60.0f;
    b.game.run("wait 0.5");  // 51 frames of 0.01 s, well inside the 213 x 270 box
    const float expected = dir * 60.0f * c.factor * 0.51f;
    EXPECT_NEAR(p.x, expected, 1e-3);
    EXPECT_NEAR(p.y, expected, 1e-3);
    const eng::Vec3 at = p.gameObject().localPosition();
    EXPECT_EQ(at.x, p.x);
    EXPECT_EQ(at.y, p.y);
    EXPECT_EQ(at.z, 0.0f);
  }
}

TEST(BubbleFloat, HeldBubbleDoesNotFloatButGrows) {
  support::Pack pack;
  Bubbles b(pack);
  b.gm->quizzes.question = 3;
  game::Bubble& p = b.make({10, 20, 0});
  p.held = true;
  b.game.run("wait 0.5");
  const eng::GameObject& o = p.gameObject();
  EXPECT_EQ(o.localPosition(), (eng::Vec3{10, 20, 0}));
  EXPECT_GT(o.localScale().x, 0.8f);
}

TEST(BubbleFloat, BounceBoxComesFromTheScreenSize) {
  struct Case {
    const char* screen;
    char axis;
    float at, speed;
    bool reverses;
  };
  // Half-width = width / 9 and half-height = height / 4, whole pixels: 120 and 480 for 1080 x 1920,
  // 111 (not 111.1) for a width of 1000. A tiny speed keeps the step well below the margins.
  const Case cases[] = {
      {"1080x1920", 'x', 120.05f, 1, true},   {"1080x1920", 'x', 119.9f, 1, false},
      {"1080x1920", 'x', -120.05f, -1, true}, {"1080x1920", 'y', 480.05f, 1, true},
      {"1080x1920", 'y', 479.9f, 1, false},   {"1080x1920", 'y', -480.05f, -1, true},
      {"1000x1920", 'x', 111.05f, 1, true},   {"1000x1920", 'x', 110.9f, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.axis + " " + std::to_string(c.at));
    support::Pack pack;
    Bubbles b(pack, {"--screen", c.screen});
    b.gm->quizzes.question = 3;
    game::Bubble& p = b.started();
    p.x = p.y = 0;
    p.speedx = p.speedy = 1;
    (c.axis == 'x' ? p.x : p.y) = c.at;
    (c.axis == 'x' ? p.speedx : p.speedy) = c.speed;
    b.game.run("frames 1");
    const float after = c.axis == 'x' ? p.speedx : p.speedy;
    EXPECT_EQ(after, c.reverses ? -c.speed : c.speed);
    EXPECT_EQ(c.axis == 'x' ? p.speedy : p.speedx, 1.0f) << "the other axis is not affected";
  }
}

TEST(BubbleFloat, OutsideTheBoxItShakesOnThatAxisOnly) {
  support::Pack pack;
  Bubbles b(pack, {"--screen", "1080x1920"});
  b.gm->quizzes.question = 3;
  game::Bubble& p = b.started();
  p.x = 200;  // far outside the half-width of 120: never pulled back
  p.y = 0;
  p.speedx = p.speedy = 60;
  std::vector<float> xs;
  for (int i = 0; i < 6; ++i) {
    b.game.run("frames 1");
    xs.push_back(p.x);
  }
  for (std::size_t i = 0; i < xs.size(); ++i)
    EXPECT_NEAR(xs[i], i % 2 == 0 ? 200.6f : 200.0f, 1e-3) << i;
  EXPECT_NEAR(p.y, 3.6f, 1e-3) << "the vertical axis moves on";
}

TEST(BubbleGlide, CoversFivePercentAFrameAndKeepsItsFloatPosition) {
  support::Pack pack;
  Bubbles b(pack);
  b.gm->quizzes.question = 3;
  game::Bubble& p = b.started();
  b.game.run("wait 0.2");
  const float fx = p.x, fy = p.y;
  // The question ends: the bubble glides towards the panel's centre, depth included.
  b.gm->quizzes.question = 100;
  p.gameObject().setLocalPosition({100, -60, 20});
  b.game.run("frames 1");
  const eng::Vec3 once = p.gameObject().localPosition();
  EXPECT_NEAR(once.x, 95.0f, 1e-4);
  EXPECT_NEAR(once.y, -57.0f, 1e-4);
  EXPECT_NEAR(once.z, 19.0f, 1e-4);
  b.game.run("frames 9");
  EXPECT_NEAR(p.gameObject().localPosition().x, 100.0f * std::pow(0.95f, 10.0f), 1e-3);
  EXPECT_EQ(p.x, fx);
  EXPECT_EQ(p.y, fy);
  // A new question: it jumps back to where it last floated and moves on from there.
  b.gm->quizzes.question = 5;
  b.game.run("frames 1");
  EXPECT_NEAR(p.gameObject().localPosition().x, fx + p.speedx * 0.01f, 1e-3);
  EXPECT_EQ(p.gameObject().localPosition().z, 0.0f);
}

TEST(BubbleGrowth, GrowsFromASmallSizeWithoutDepth) {
  support::Pack pack;
  Bubbles b(pack);
  b.gm->quizzes.question = 3;  // target 1.2
  game::Bubble& p = b.started();
  eng::GameObject& o = p.gameObject();
  EXPECT_NEAR(o.localScale().x, 0.311f, 1e-5);
  EXPECT_NEAR(o.localScale().y, 0.311f, 1e-5);
  EXPECT_EQ(o.localScale().z, 0.0f);
  b.game.run("wait 0.5");
  EXPECT_NEAR(o.localScale().x, 0.3f + 1.1f * 0.51f, 1e-4);
  b.game.run("wait 1");
  // 82 steps of 0.011 pass 1.2 once; then it stays, and the depth stays 0.
  EXPECT_NEAR(o.localScale().x, 0.3f + 82 * 0.011f, 1e-4);
  EXPECT_EQ(o.localScale().x, o.localScale().y);
  o.setLocalScale({1, 1, 1});
  b.game.run("frames 1");
  EXPECT_EQ(o.localScale().z, 0.0f) << "the depth scale is set to 0 on every frame";
}

TEST(BubbleTouch, AlternatesPicturesVoiceAndEffect) {
  for (const int firstNextTouch : {0, 1}) {
    SCOPED_TRACE(firstNextTouch);
    support::Pack pack;
    Bubbles b(pack);
    b.game.run("call StartGame");
    b.game.run("wait 1");
    b.game.run("click Level6");  // animal 6 selected, its sound playing
    b.game.run("show Pn_game");
    game::Bubble* p = nullptr;
    for (int i = 0; i < 20 && !p; ++i) {
      game::Bubble& q = b.started();
      if (q.nextTouch() == firstNextTouch) p = &q;
    }
    ASSERT_NE(p, nullptr);
    const std::string start = Bubbles::picture(*p);
    const std::string name = p->gameObject().name();

    b.game.mark();
    b.game.run("click " + name);
    EXPECT_TRUE(b.game.saw("audio_src stop")) << "the touch stops the animal sound";
    const std::string voice = "music_src play Music/a6_golos_en";
    const std::string effect = "music_src play Music/DM-CGS-01";
    EXPECT_TRUE(b.game.saw(firstNextTouch == 1 ? voice : effect));
    EXPECT_EQ(Bubbles::picture(*p), firstNextTouch == 1 ? "Sprites/a61" : "Sprites/a62");

    // The language changes between two touches: the next voice is in the new language.
    b.gm->lng = "ru";
    b.game.mark();
    b.game.run("click " + name);
    EXPECT_TRUE(b.game.saw(firstNextTouch == 1 ? effect : "music_src play Music/a6_golos"));
    EXPECT_FALSE(b.game.saw(voice));
    EXPECT_EQ(Bubbles::picture(*p), start) << "two touches bring back the first picture";
    EXPECT_EQ(p->nextTouch(), firstNextTouch);
  }
}

TEST(BubbleTouch, PhotoBubblePopsAfterATenthOfASecond) {
  support::Pack pack;
  Bubbles b(pack);
  b.game.run("wait 1");  // start the clock away from 0
  game::Bubble& p = b.started();
  p.photo = true;
  const std::string name = p.gameObject().name();
  const std::string picture = Bubbles::picture(p);
  b.game.mark();
  b.game.run("click " + name);
  EXPECT_EQ(b.game.effects(), std::vector<std::string>{"music_src play Music/DM-CGS-01"});
  EXPECT_EQ(Bubbles::picture(p), picture) << "a photo bubble keeps its picture";
  b.game.run("wait 0.05");
  b.game.mark();
  b.game.run("click " + name);  // touched again within its last tenth: the effect again
  EXPECT_TRUE(b.game.saw("music_src play Music/DM-CGS-01"));
  b.game.run("wait 0.04");
  EXPECT_NE(b.game.engine().scene().findAny(name), nullptr);
  b.game.run("wait 0.01");
  EXPECT_EQ(b.game.engine().scene().findAny(name), nullptr) << "gone 0.1 s after the first touch";
}

TEST(BubbleRemoval, ATouchOnAnAnimalRemovesEveryBubble) {
  support::Pack pack;
  Bubbles b(pack);
  b.game.run("call StartGame");
  b.game.run("wait 1");
  b.game.run("show Pn_game");
  b.started();
  b.started({50, 50, 0});
  ASSERT_EQ(b.bubbles(), 2);
  b.game.run("click Level2");
  b.game.run("frames 1");
  EXPECT_EQ(b.bubbles(), 0);
  EXPECT_EQ(b.gm->Pn_game->childCount(), 0u);
}

TEST(NoSpaun, LeavesCardModeAndKeepsThePendingList) {
  support::Pack pack;
  Bubbles b(pack);
  b.gm->quizzes.question = 5;
  b.started();
  b.gm->quizzes.pending = {3, 7, 1};
  b.gm->catalogue.cardOpen = true;
  b.game.run("call NoSpaun");
  const json s = b.game.state();
  EXPECT_EQ(s["azbuka2"], json::array({3, 7, 1})) << "a quiz goes on after the card";
  EXPECT_FALSE(s["spaunimage"]);
  EXPECT_EQ(s["chey_i"], 5) << "the question stays pending";
  EXPECT_EQ(b.bubbles(), 1) << "bubbles stay";
}

TEST(NoSpaun, ClosingTheCardMakesTheArrowsPageAgain) {
  support::Pack pack;
  Bubbles b(pack);
  b.game.run("call StartGame");
  b.game.run("wait 1");
  b.game.run("click Level3");
  b.game.run("click Level3");  // the second touch opens the card
  ASSERT_TRUE(b.game.state()["spaunimage"]);
  b.game.run("click CardClose");
  EXPECT_FALSE(b.game.state()["spaunimage"]);
  b.game.run("click ArrowRight");
  EXPECT_EQ(b.game.state()["bc"], 2);
}

}  // namespace
