// A pack still arriving (the web build's): the game finds a listed file before it is here, with
// a clip's length from the index, and asks for it first; a sound started before its file arrived
// waits and then plays from where the game started it, unless the game stopped it meanwhile.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include <set>
#include <vector>

#include "platform/sdl/mixer.h"
#include "platform/storage/arrival.h"
#include "platform/storage/resources.h"
#include "support/fixture.h"

namespace {

// The index says what the pack holds; `here` what has arrived.
struct FakeArrival final : eng::PackArrival {
  std::set<std::string> listedFiles, here;
  eng::SoundInfo clip{8000, 1, 4000};  // every listed clip: half a second
  std::vector<std::string> hurried;

  bool listed(const std::string& f) const override { return listedFiles.count(f) > 0; }
  bool arrived(const std::string& f) const override { return !listed(f) || here.count(f) > 0; }
  bool sound(const std::string& f, eng::SoundInfo& info) const override {
    if (!listed(f)) return false;
    info = clip;
    return true;
  }
  void hurry(const std::string& f) override { hurried.push_back(f); }
};

struct Arrival : ::testing::Test {
  support::Pack pack{1, 1.0, 0.5, 0.5};
  eng::SilentLog log;
  eng::Resources res{pack.root(), log};
  FakeArrival arrival;
  std::string file(const std::string& rel) { return (res.root() / rel).string(); }
  void SetUp() override { res.setArrival(&arrival); }
};

TEST_F(Arrival, ListedFilesAreFoundBeforeTheyArriveAndAskedForFirst) {
  arrival.listedFiles = {file("Music/late.ogg"), file("Sprites/late.png")};
  const eng::ClipRef clip = res.clip("Music/late");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->length, 500'000);  // from the index: the file is not here to read
  EXPECT_EQ(clip->sampleRate, 8000);
  EXPECT_EQ(arrival.hurried, std::vector<std::string>{file("Music/late.ogg")});
  EXPECT_NE(res.picture("Sprites/late"), nullptr);
  // Neither listed nor here: missing, as without an arriving pack.
  EXPECT_EQ(res.clip("Music/never"), nullptr);
  EXPECT_EQ(res.picture("Sprites/never"), nullptr);
  // Listed and arrived: still timed by the index (the file is opened only to be played), unless
  // the index says nothing usable of it; then it is read from the file itself.
  pack.addClip("Music/come", 0.25);
  pack.addClip("Music/bare", 0.25);
  for (const char* f : {"Music/come.wav", "Music/bare.wav"}) {
    arrival.listedFiles.insert(file(f));
    arrival.here.insert(file(f));
  }
  ASSERT_NE(res.clip("Music/come"), nullptr);
  EXPECT_EQ(res.clip("Music/come")->length, 500'000);
  arrival.clip = {};
  ASSERT_NE(res.clip("Music/bare"), nullptr);
  EXPECT_EQ(res.clip("Music/bare")->length, 250'000);
  EXPECT_EQ(arrival.hurried.size(), 1u) << "nothing arrived is asked for";
}

TEST_F(Arrival, ASoundWaitsForItsFileThenPlaysFromItsStart) {
  pack.addClip("Music/late", 0.5);
  const std::string f = (res.root() / "Music/late.wav").string();
  arrival.listedFiles = {f};
  eng::sdl::Mixer mixer(8000);
  mixer.setArrival(&arrival);
  const eng::ClipRef clip = res.clip("Music/late");
  ASSERT_NE(clip, nullptr);
  std::vector<float> out(2 * 400);

  mixer.play(0, clip, 100'000);
  mixer.collect();
  mixer.render(out.data(), 400);
  EXPECT_FALSE(mixer.voice(0).playing);  // its file is not here: it waits, silent
  EXPECT_TRUE(mixer.waitingForFiles());
  EXPECT_EQ(arrival.hurried.back(), f);

  arrival.here.insert(f);
  mixer.collect();
  mixer.render(out.data(), 400);
  EXPECT_TRUE(mixer.voice(0).playing);
  EXPECT_FALSE(mixer.waitingForFiles());
  EXPECT_NEAR(mixer.voice(0).seconds, 0.1 + 400.0 / 8000, 1e-3);  // from where the game said
}

TEST_F(Arrival, ASoundStoppedWhileWaitingStaysStopped) {
  pack.addClip("Music/late", 0.5);
  const std::string f = (res.root() / "Music/late.wav").string();
  arrival.listedFiles = {f};
  eng::sdl::Mixer mixer(8000);
  mixer.setArrival(&arrival);
  std::vector<float> out(2 * 400);
  for (const bool pauseInstead : {false, true}) {
    SCOPED_TRACE(pauseInstead ? "paused" : "stopped");
    arrival.here.clear();
    mixer.play(0, res.clip("Music/late"), 0);
    if (pauseInstead)
      mixer.pause(0);
    else
      mixer.stop(0);
    arrival.here.insert(f);
    mixer.collect();
    mixer.render(out.data(), 400);
    EXPECT_FALSE(mixer.voice(0).playing);
    EXPECT_FALSE(mixer.waitingForFiles());
  }
}

}  // namespace
#endif
