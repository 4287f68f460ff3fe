// Audio sources on the simulated clock: play, pause and resume, the end of a clip at any pitch,
// looping, what is reported, and what a real backend is told.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/printing_log.h"

namespace {

eng::ClipRef clip(const char* name, eng::Micros length) {
  return std::make_shared<eng::Clip>(eng::Clip{name, {}, length, 44100, 1});
}

// Records what a real backend would be asked to do.
struct Sink final : eng::AudioSink {
  std::vector<std::string> calls;
  void play(int v, const eng::ClipRef& c, eng::Micros from) override {
    calls.push_back(std::to_string(v) + " play " + c->name + " " + std::to_string(from));
  }
  void pause(int v) override { calls.push_back(std::to_string(v) + " pause"); }
  void stop(int v) override { calls.push_back(std::to_string(v) + " stop"); }
  void setPitch(int v, float p) override {
    calls.push_back(std::to_string(v) + " pitch " + std::to_string(p));
  }
  void setVolume(int v, float x) override {
    calls.push_back(std::to_string(v) + " volume " + std::to_string(x));
  }
  void setLoop(int v, bool l) override {
    calls.push_back(std::to_string(v) + (l ? " loop on" : " loop off"));
  }
};

struct Audio : ::testing::Test {
  eng::PrintingLog log{nullptr, true};
  eng::AudioSource src{"audio_src", 3, log};
  // Advances in 10 ms frames.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) src.advance(10'000);
  }
  std::vector<std::string> effects() {
    std::vector<std::string> out;
    for (auto& l : log.lines()) out.push_back(l.substr(l.find("] ") + 2));
    log.lines().clear();
    return out;
  }
};

TEST_F(Audio, PlaysToTheClipsEndAndPauseResumes) {
  src.setClip(clip("Music/cat1", 100'000));
  src.play();
  run(4);
  src.pause();
  EXPECT_FALSE(src.isPlaying());
  run(50);  // time passes while paused
  EXPECT_DOUBLE_EQ(src.time(), 0.04);
  src.play();
  run(5);
  EXPECT_TRUE(src.isPlaying());
  run(1);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_DOUBLE_EQ(src.time(), 0);
  src.play();  // a finished clip plays from the beginning
  run(1);
  EXPECT_DOUBLE_EQ(src.time(), 0.01);
  EXPECT_EQ(effects(), (std::vector<std::string>{"audio_src play Music/cat1", "audio_src pause",
                                                 "audio_src play Music/cat1", "audio_src end",
                                                 "audio_src play Music/cat1"}));
}

TEST_F(Audio, PitchScalesHowFastTheClipRunsOut) {
  const struct {
    float pitch;
    int framesToEnd;
  } cases[] = {{1.0f, 10}, {2.0f, 5}, {0.5f, 20}, {1.5f, 7}};
  for (const auto& c : cases) {
    eng::AudioSource s("audio_src", 0, log);
    s.setClip(clip("Music/x", 100'000));
    s.setPitch(c.pitch);
    s.play();
    int frames = 0;
    while (s.isPlaying() && frames < 100) {
      s.advance(10'000);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToEnd) << "pitch " << c.pitch;
  }
}

TEST_F(Audio, ALoopingClipWrapsAroundAndNeverEnds) {
  src.setClip(clip("Music/x", 100'000));
  src.setLoop(true);
  src.play();
  run(25);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NEAR(src.time(), 0.05, 1e-9);
  src.setLoop(false);
  run(5);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(effects(), (std::vector<std::string>{"audio_src loop on", "audio_src play Music/x",
                                                 "audio_src loop off", "audio_src end"}));
}

TEST_F(Audio, ReportsOnlyChangesAndPlayWithoutAClip) {
  src.play();
  EXPECT_FALSE(src.isPlaying());
  src.stop();   // not playing: nothing to stop
  src.pause();  // nor to pause
  src.setVolume(1);
  src.setPitch(1);
  src.setLoop(false);
  src.setVolume(0.25f);
  src.setVolume(0.25f);
  src.setPitch(0.7f);
  src.setClip(clip("Music/a", 1'000'000));
  src.play();
  src.setClip(clip("Music/b", 1'000'000));  // a new clip silences the old one without a "stop"
  EXPECT_FALSE(src.isPlaying());
  src.play();
  src.stop();
  EXPECT_EQ(effects(), (std::vector<std::string>{"audio_src play (none)", "audio_src volume 0.25",
                                                 "audio_src pitch 0.7", "audio_src play Music/a",
                                                 "audio_src play Music/b", "audio_src stop"}));
}

TEST_F(Audio, TellsTheBackendTheSameStory) {
  Sink sink;
  src.setSink(&sink);
  src.setClip(clip("Music/a", 100'000));
  src.play();
  run(3);
  src.pause();
  src.play();
  src.setPitch(2);
  src.setClip(clip("Music/b", 100'000));
  src.play();
  src.stop();
  EXPECT_EQ(sink.calls,
            (std::vector<std::string>{"3 play Music/a 0", "3 pause", "3 play Music/a 30000",
                                      "3 pitch 2.000000", "3 stop", "3 play Music/b 0", "3 stop"}));
}

}  // namespace
