// The mixer renders what the game's audio sources say: driven through the simulated source on
// the same sequence, it must hold the same clip at the same position and agree on whether it
// plays, and what it renders must be the clip at its volume.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include <sndfile.h>

#include <cmath>
#include <functional>

#include "platform/audio.h"
#include "platform/resources.h"
#include "platform/sdl/mixer.h"
#include "support/fixture.h"

namespace {

constexpr int kRate = 48000;
constexpr eng::Micros kFrame = 10'000;  // 100 frames a second, as the simulation

// A mono tone of `seconds` at `amplitude` (0..1), written as a 16-bit WAV.
void writeTone(const std::filesystem::path& file, double seconds, double amplitude,
               int rate = 8000) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<double> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate);
  sf_writef_double(f, s.data(), static_cast<sf_count_t>(s.size()));
  sf_close(f);
}

struct Rig {
  support::Pack pack{1, 2.0, 1.0, 0.5};
  eng::SilentLog log;
  eng::Resources res{pack.root(), log};
  eng::sdl::Mixer mixer{kRate};
  eng::AudioSource src{"audio_src", 0, log};
  std::vector<float> out;

  Rig() { src.setSink(&mixer); }
  // One simulated frame: the source moves on by its frame time, the mixer renders as long.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      src.advance(kFrame);
      out.assign(static_cast<std::size_t>(kRate / 100) * 2, 0.0f);
      mixer.render(out.data(), kRate / 100);
    }
  }
  float peak() const {
    float p = 0;
    for (float v : out) p = std::max(p, std::fabs(v));
    return p;
  }
};

struct Step {
  const char* what;
  std::function<void(Rig&)> act;
  int frames;
};

TEST(Mixer, FollowsTheSimulatedSourceThroughASequence) {
  Rig rig;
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

TEST(Mixer, RendersTheClipAtItsVolumeAndSilenceWhenNotPlaying) {
  Rig rig;
  writeTone(rig.pack.root() / "Music" / "tone.wav", 1.0, 0.8);
  auto tone = rig.res.clip("Music/tone");
  ASSERT_TRUE(tone);
  rig.src.setClip(tone);
  rig.src.play();
  rig.frames(5);
  EXPECT_NEAR(rig.peak(), 0.8f, 0.02f);
  rig.src.setVolume(0.25f);
  rig.frames(5);
  EXPECT_NEAR(rig.peak(), 0.2f, 0.01f);
  rig.src.pause();
  rig.frames(1);
  EXPECT_EQ(rig.peak(), 0.0f);
  rig.src.play();
  rig.frames(1);
  EXPECT_GT(rig.peak(), 0.1f);
  rig.src.stop();
  rig.frames(1);
  EXPECT_EQ(rig.peak(), 0.0f);

  // Two voices add up; the sum is kept within full scale.
  eng::AudioSource music("music_src", 1, rig.log);
  music.setSink(&rig.mixer);
  rig.src.setVolume(1);
  rig.src.play();
  music.setClip(tone);
  music.play();
  rig.frames(3);
  EXPECT_NEAR(rig.peak(), 1.0f, 1e-6f);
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
