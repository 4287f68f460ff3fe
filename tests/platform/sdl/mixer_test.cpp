// The mixer renders what the game's audio sources say: driven through the simulated source on
// the same sequence, it must hold the same clip at the same position and agree on whether it
// plays, and what it renders must be the clip at its volume. It must also sound clean (no
// clicks when a clip is cut off, no sum past full scale), and neither allocate nor free on the
// audio thread, whatever the main thread does. (Its clips: mixer_clips_test.cpp.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#ifdef ANIMALS_HAVE_DESKTOP
#include "support/mixer_rig.h"

// Allocations and frees made while the test renders, as the audio thread would.
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (support::gRendering) ++support::gRenderHeapCalls;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p && support::gRendering) ++support::gRenderHeapCalls;
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  if (p && support::gRendering) ++support::gRenderHeapCalls;
  std::free(p);
}

namespace {

using namespace support;

struct Step {
  const char* what;
  std::function<void(Rig&)> act;
  int frames;
};

TEST(Mixer, FollowsTheSimulatedSourceThroughASequenceDecodingWholeOrInSlices) {
  for (bool sliced : {false, true}) {
    SCOPED_TRACE(sliced ? "in slices" : "whole");
    Rig rig;
    if (sliced) rig.slice();
    auto clipA = rig.res.clip("Music/a01");       // 2 s
    auto clipB = rig.res.clip("Music/a0_golos");  // 1 s
    ASSERT_TRUE(clipA && clipB);
    const std::vector<Step> steps = {
        {"play from the start",
         [&](Rig& r) {
           r.src.setClip(clipA);
           r.src.play();
         },
         50},
        {"pause holds the position", [](Rig& r) { r.src.pause(); }, 30},
        {"play resumes where it paused", [](Rig& r) { r.src.play(); }, 20},
        {"faster pitch moves on faster", [](Rig& r) { r.src.setPitch(1.5f); }, 40},
        {"a loop wraps past the end", [](Rig& r) { r.src.setLoop(true); }, 70},
        {"slower pitch while looping", [](Rig& r) { r.src.setPitch(0.5f); }, 30},
        {"without the loop it runs out",
         [](Rig& r) {
           r.src.setLoop(false);
           r.src.setPitch(1);
         },
         220},
        {"play after the end starts over", [](Rig& r) { r.src.play(); }, 25},
        {"a new clip silences the old one", [&](Rig& r) { r.src.setClip(clipB); }, 5},
        {"and plays from its start", [](Rig& r) { r.src.play(); }, 40},
        {"stop rewinds", [](Rig& r) { r.src.stop(); }, 10},
        {"paused, then stopped",
         [&](Rig& r) {
           r.src.play();
           r.frames(10);
           r.src.pause();
           r.src.stop();
         },
         5},
        {"a clip running out at pitch 2",
         [&](Rig& r) {
           r.src.setPitch(2);
           r.src.play();
         },
         60},
    };
    for (const Step& s : steps) {
      s.act(rig);
      for (int f = 0; f < s.frames; ++f) {
        rig.frames(1);
        const auto v = rig.mixer.voice(0);
        ASSERT_EQ(v.playing, rig.src.isPlaying()) << s.what << ", frame " << f;
        if (rig.src.isPlaying()) {
          ASSERT_NE(v.clip, nullptr) << s.what;
          ASSERT_EQ(v.clip->name, rig.src.clip()->name) << s.what;
        }
        if (rig.src.isPlaying() || rig.src.isPaused() || !v.playing) {
          ASSERT_NEAR(v.seconds, rig.src.time(), 0.002) << s.what << ", frame " << f;
        }
      }
    }
  }
}

TEST(Mixer, RendersTheClipAtItsVolumeAndSilenceWhenNotPlaying) {
  Rig rig;
  writeTone(rig.music("tone.wav"), 1.0, 0.8);
  auto tone = rig.res.clip("Music/tone");
  ASSERT_TRUE(tone);
  rig.src.setClip(tone);
  rig.src.play();
  rig.frames(5);
  EXPECT_NEAR(rig.peak(), 0.8f, 0.02f);
  rig.src.setVolume(0.25f);
  rig.frames(5);
  EXPECT_NEAR(rig.peak(), 0.2f, 0.01f);
  // Silent once the cut-off has faded (within the first frame after it).
  rig.src.pause();
  rig.frames(2);
  EXPECT_EQ(rig.peak(), 0.0f);
  rig.src.play();
  rig.frames(1);
  EXPECT_GT(rig.peak(), 0.1f);
  rig.src.stop();
  rig.frames(2);
  EXPECT_EQ(rig.peak(), 0.0f);
}

TEST(Mixer, FadesOutACutOffClipAndStartsTheNextAtOnce) {
  Rig rig;
  // A steady level: any step in the output comes from how the clip was cut off (stopped on a
  // sample, it would step by 0.8).
  writeSound(rig.music("level.wav"), 1.0, 8000, kWav, [](std::size_t) { return 0.8; });
  writeTone(rig.music("quiet.wav"), 1.0, 0.05);
  auto level = rig.res.clip("Music/level");
  auto quiet = rig.res.clip("Music/quiet");
  ASSERT_TRUE(level && quiet);
  const Step cases[] = {
      {"stopped", [](Rig& r) { r.src.stop(); }, 0},
      {"paused", [](Rig& r) { r.src.pause(); }, 0},
      {"given another clip", [&](Rig& r) { r.src.setClip(quiet); }, 0},
      {"replaced by another clip",
       [&](Rig& r) {
         r.src.setClip(quiet);
         r.src.play();
       },
       1},
      {"a source playing over it that is stopped",
       [&](Rig& r) {
         r.src.setClip(quiet);
         r.src.play();
         r.frames(1);
         r.src.stop();
       },
       0},
  };
  for (const Step& c : cases) {
    rig.src.stop();
    rig.src.setClip(level);
    rig.src.play();
    rig.frames(5);
    rig.all.clear();
    rig.frames(1);  // the last frame before the cut-off
    c.act(rig);
    rig.frames(1);
    // The new clip started within the frame of the touch (frames says whether one should).
    const auto v = rig.mixer.voice(0);
    EXPECT_EQ(v.playing, c.frames == 1) << c.what;
    if (c.frames == 1) {
      EXPECT_EQ(v.clip->name, "Music/quiet") << c.what;
      EXPECT_NEAR(v.seconds, 0.01, 0.001) << c.what;
    }
    rig.frames(2);
    EXPECT_LT(rig.largestStep(), 0.01f) << c.what;
    if (c.frames == 0) {
      EXPECT_EQ(rig.peak(), 0.0f) << c.what;
    }
  }
}

TEST(Mixer, LimiterKeepsASumOfLoudClipsWithinFullScale) {
  Rig rig;
  writeTone(rig.music("loud.wav"), 3.0, 0.9);
  auto loud = rig.res.clip("Music/loud");
  ASSERT_TRUE(loud);
  std::vector<std::unique_ptr<eng::AudioSource>> more;
  for (int v = 1; v < 4; ++v) {
    more.push_back(std::make_unique<eng::AudioSource>("src" + std::to_string(v), v, rig.log));
    more.back()->setSink(&rig.mixer);
    rig.sources.push_back(more.back().get());
  }
  for (eng::AudioSource* s : rig.sources) {
    s->setClip(loud);
    s->play();
  }
  rig.frames(10);
  float top = 0;
  for (float v : rig.all) top = std::max(top, std::fabs(v));
  EXPECT_LE(top, 1.0f) << "four tones at 0.9 add up to 3.6";
  // Lowered, not clipped: after its attack the sum is a loud, round tone, not a square wave,
  // whose samples would mostly sit at the top.
  rig.all.clear();
  rig.frames(20);
  int nearTop = 0;
  top = 0;
  for (float v : rig.all) top = std::max(top, std::fabs(v));
  for (float v : rig.all) nearTop += std::fabs(v) > 0.95f * top;
  EXPECT_GT(top, 0.9f);
  EXPECT_LE(top, 1.0f);
  EXPECT_LT(nearTop, static_cast<int>(rig.all.size()) / 3);
  // Once the others stop, the one left comes back to its own level.
  for (auto& s : more) s->stop();
  rig.frames(100);
  EXPECT_NEAR(rig.peak(), 0.9f, 0.02f);
}

TEST(Mixer, NeverAllocatesNorFreesOnTheAudioThreadEvenWhenClipsPileUpUnreturned) {
  Rig rig;
  auto clipA = rig.res.clip("Music/a01");
  auto clipB = rig.res.clip("Music/a0_golos");
  ASSERT_TRUE(clipA && clipB);
  eng::AudioSource music("music_src", 1, rig.log);
  music.setSink(&rig.mixer);
  rig.sources.push_back(&music);
  music.setClip(clipA);
  music.setLoop(true);
  music.play();
  rig.frames(2);
  gRenderHeapCalls = 0;
  // Rapid taps, each cutting the last sound off, with the main thread not collecting for long:
  // more clips are let go than the hand-back queue holds (though fewer commands are sent than
  // theirs holds).
  for (int i = 0; i < 900; ++i) {
    rig.src.setClip(i % 2 ? clipA : clipB);
    rig.src.play();
    if (i % 7 == 0) music.pause();
    if (i % 7 == 1) music.play();
    rig.frames(1);
  }
  EXPECT_EQ(gRenderHeapCalls, 0);
  // (The queue did fill: the last tap is still waiting.)
  ASSERT_NE(rig.mixer.voice(0).clip, nullptr);
  EXPECT_NE(rig.mixer.voice(0).clip->name, clipA->name);
  // What waited for room is done once the main thread has taken the clips back.
  rig.mixer.collect();
  rig.frames(1);
  const auto v = rig.mixer.voice(0);
  ASSERT_TRUE(v.playing);
  EXPECT_EQ(v.clip->name, clipA->name);
  EXPECT_TRUE(rig.mixer.voice(1).playing);
  EXPECT_EQ(gRenderHeapCalls, 0);
}

TEST(Mixer, KeepsWhatTheGameSaidWhileTheAudioThreadStallsAndPlaysItWhenItRuns) {
  // A device that has not started (a page before its first touch, a suspended page) renders
  // nothing while the game goes on: far more commands than the queue holds must leave the mixer
  // where the last of them says, without the main thread waiting for the audio thread.
  Rig rig;
  auto clipA = rig.res.clip("Music/a01");
  auto clipB = rig.res.clip("Music/a0_golos");
  ASSERT_TRUE(clipA && clipB);
  eng::AudioSource music("music_src", 1, rig.log);
  music.setSink(&rig.mixer);
  music.setClip(clipA);
  music.setLoop(true);
  music.play();
  for (int i = 0; i < 3000; ++i) {
    rig.src.setClip(i % 2 ? clipA : clipB);
    rig.src.play();
    rig.src.setVolume(static_cast<float>(i % 10) / 10.0f);
    if (i % 2) rig.src.pause();
    music.setVolume(0.5f);
    rig.mixer.collect();
  }
  // Then clip B once more, which must be what plays once the device runs.
  rig.src.setClip(clipB);
  rig.src.play();
  rig.src.setVolume(0.25f);
  for (int i = 0; i < 8; ++i) {  // the queue drains in 1024s, the backlog after it
    rig.mixer.collect();
    std::vector<float> out(static_cast<std::size_t>(kRate / 100) * 2);
    rig.mixer.render(out.data(), kRate / 100);
  }
  const auto v = rig.mixer.voice(0);
  ASSERT_TRUE(v.playing);
  EXPECT_EQ(v.clip->name, clipB->name);
  EXPECT_TRUE(rig.mixer.voice(1).playing);
  // And the stops that come last are not lost either.
  rig.src.stop();
  music.stop();
  rig.frames(2);
  EXPECT_EQ(rig.peak(), 0.0f);
  EXPECT_FALSE(rig.mixer.voice(0).playing);
  EXPECT_FALSE(rig.mixer.voice(1).playing);
}

TEST(Mixer, TakesOverWhatTheSourcesPlayedBeforeItWasAttached) {
  support::Pack pack;
  support::Game game(pack, {"--system-language", "en"});
  ASSERT_TRUE(game.started());
  game.run("click Lng_en");
  game.run("wait 1");
  game.run("click Level0");
  game.run("wait 0.5");
  eng::AudioSource* src = game.engine().audioSource("audio_src");
  ASSERT_TRUE(src && src->isPlaying());
  eng::sdl::Mixer mixer(kRate);
  mixer.attach(game.engine());
  std::vector<float> out(96);
  mixer.render(out.data(), 48);
  const auto v = mixer.voice(0);
  ASSERT_TRUE(v.playing);
  EXPECT_EQ(v.clip->name, src->clip()->name);
  EXPECT_NEAR(v.seconds, src->time(), 0.002);
}

TEST(Mixer, MeasuresFromTheTouchToTheFirstSampleMixed) {
  static std::uint64_t now = 0;
  Rig rig;
  rig.mixer.setCounter([] { return now; });
  rig.src.setClip(rig.res.clip("Music/a01"));
  now = 1000;
  rig.mixer.stampNextPlay(400);
  rig.src.play();
  rig.src.stop();
  rig.src.play();  // only the sound the touch started is measured
  rig.frames(2);
  EXPECT_EQ(rig.mixer.takeLatencies(), (std::vector<std::uint64_t>{600}));
  EXPECT_TRUE(rig.mixer.takeLatencies().empty());
}

}  // namespace
#else
TEST(Mixer, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
