// The desktop records with SDL's audio capture: SDL's "disk" driver plays a file of samples as
// what the microphone hears (SDL_DISKAUDIOFILEIN), at the pace a real one would. A kept take is
// a WAV file in the preferences folder, loudness-matched, that the mixer decodes and the game
// plays for the name; a driver whose microphone hears only silence has nothing kept.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/controller.h"
#include "platform/audio/recording.h"
#include "platform/sdl/mixer.h"
#include "sdl_frontend/app.h"
#include "support/fixture.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\n";
}

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* driver;
  bool kept;
};

class Voice : public ::testing::TestWithParam<Case> {
 protected:
  support::Pack pack;
  std::unique_ptr<sdl_frontend::App> app;
  fs::path prefs = pack.root() / "prefs";

  void SetUp() override {
    // What the microphone hears: mono 32-bit floats at 48 kHz, the format the game asks for.
    std::vector<float> heard(static_cast<std::size_t>(48000 * 3.5), 0.0f);
    for (std::size_t i = 0; i < 48000; ++i) {
      const double t = static_cast<double>(i) / 48000;
      heard[14400 + i] = static_cast<float>(0.2 * std::sin(2 * M_PI * 180 * t) *
                                            (0.7 + 0.3 * std::sin(2 * M_PI * 3 * t)));
    }
    const fs::path raw = pack.root() / "mic.raw";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(heard.data()),
               static_cast<std::streamsize>(heard.size() * sizeof(float)));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
    setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    sdl_frontend::Options o;
    o.assets = pack.root();
    o.data = fs::path(ANIMALS_SOURCE_DIR) / "data";
    o.prefDir = prefs;
    o.systemLanguage = "en";
    o.windowW = 960;
    o.windowH = 540;
    app = std::make_unique<sdl_frontend::App>(o);
    std::string error;
    ASSERT_TRUE(app->start(error)) << error;
  }
  void TearDown() override {
    app.reset();
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  game::Controller& gm() {
    for (auto& c : app->engine().scene().findAny("GameManager")->components())
      if (auto* g = dynamic_cast<game::Controller*>(c.get())) return *g;
    throw std::runtime_error("no controller");
  }
  void call(const char* op, const std::string& arg = {}) {
    ASSERT_TRUE(gm().invoke(op, arg)) << op;
    app->step();
  }
  std::string status() {
    const auto* t = app->engine().scene().findAny("VoiceStatus")->get<eng::Text>();
    return t ? t->text : "";
  }
};

TEST_P(Voice, RecordsWithTheSystemsMicrophone) {
  call("ChangeLng", "en");
  gm().catalogue.selected = 3;
  call("RecordVoice");
  int a = 0, b = 0;
  const auto* sum = app->engine().scene().findAny("GateSum")->get<eng::Text>();
  ASSERT_EQ(std::sscanf(sum->text.c_str(), "%d + %d", &a, &b), 2);
  for (const char d : std::to_string(a + b)) call("GateKey", std::string(1, d));
  call("GateOk");
  ASSERT_EQ(gm().recorder.step, game::VoiceStep::Recording) << status();
  // Real time passes while the driver reads the file: 2.5 s cover the voiced second.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < until) app->step();
  EXPECT_GT(gm().recorder.take.size(), 48000u * 2) << "the microphone was heard";
  call("StopVoice");
  call("KeepVoice");
  const eng::ClipRef clip = app->engine().resources().clip("Music/a3_golos_en");
  ASSERT_TRUE(clip);
  if (!GetParam().kept) {
    EXPECT_EQ(status(), "Nothing was heard. Try again, closer to the microphone.");
    EXPECT_EQ(clip->name, "Music/a3_golos_en");
    return;
  }
  EXPECT_EQ(status(), "Kept: the game now says this name in your voice.");
  EXPECT_EQ(clip->name, "voices/a3.en");
  ASSERT_TRUE(fs::exists(clip->path));
  EXPECT_EQ(clip->path.parent_path(), prefs / "voices");
  // The mixer plays it as any clip; it is the voiced second with a little around it, at the
  // pack's loudness.
  const eng::sdl::PcmRef pcm = eng::sdl::decodeClip(clip->path, clip->name);
  ASSERT_TRUE(pcm);
  EXPECT_NEAR(static_cast<double>(pcm->frames()) / pcm->rate, 1.0 + 0.08 + 0.15, 0.05);
  std::vector<float> x(pcm->samples.begin(), pcm->samples.end());
  for (float& v : x) v /= 32768.0f;
  EXPECT_NEAR(eng::recording::loudness(x, pcm->rate), -18.0, 0.3);
  EXPECT_LE(eng::recording::peakDb(x), -1.0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Voice,
                         ::testing::Values(Case{"disk", true}, Case{"dummy", false}),
                         [](const auto& p) { return std::string(p.param.driver); });

}  // namespace
#endif
