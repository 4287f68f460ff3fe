// The shared test fixture: a small generated asset pack and the real game driven in-process by
// the headless runner on the simulated clock.
//
// clang-format off
//   support::Pack pack;                     // 48 animals a0..a47, every clip and picture
//   support::Game game(pack);               // started: scene loaded, start-up and first frame
//   game.run("call ChangeLng en");          // any headless command; fails the test on error
//   game.run("wait 1.5");
//   EXPECT_TRUE(game.saw("audio_src play Music/a01"));
//   EXPECT_EQ(game.state()["ID2"], 0);
// clang-format on
//
// The engine's own tests use the engine bare (support::SimEnv: the simulated platform with an
// effect log that keeps its lines, resources on a temporary folder, in-memory preferences), and
// support::TempDir for a folder of their own.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "frontend/session.h"

#include "platform/engine/engine.h"
#include "platform/engine/printing_log.h"
#include "platform/sim/sim_device.h"

namespace game {
class Controller;
}

namespace support {

// One animal record of the fixture's music.json.
struct Animal {
  std::string music, image, text;
  std::map<std::string, std::string> names;  // by member: "string1", "string1_EN", ...
  std::optional<bool> skrit;
};

// A temporary asset pack, removed with the object.
class Pack {
 public:
  // `animals` records named a0, a1, ... ("music" and "image1" "aN", "text1" "texts/aN", names
  // "ru-aN", "en-aN", ...). Every animal gets sound variants of `soundSeconds`, name voices in
  // all eight languages of `voiceSeconds`, pictures and a description; every prompt and effect
  // clip lasts `effectSeconds`; every interface picture of the scene exists.
  explicit Pack(int animals = 48, double soundSeconds = 2.0, double voiceSeconds = 1.0,
                double effectSeconds = 0.5);
  ~Pack();
  Pack(const Pack&) = delete;
  Pack& operator=(const Pack&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::vector<Animal>& animals() { return animals_; }

  // Rewrites music.json from animals() (call after changing them).
  void writeCatalogue();
  // Replaces music.json with exactly `raw`, or removes it.
  void writeRawCatalogue(const std::string& raw);
  void removeCatalogue();
  // A WAV clip "NAME.wav" (NAME relative to the root, e.g. "Music/a01") of `seconds`.
  void addClip(const std::string& name, double seconds);
  // The prompts and praise of every language but Russian ("gde_en", "why_sound_de",
  // "good2_fr", "retry_hi", ...), which a pack may leave out, each of `seconds`.
  void addSpeech(double seconds);
  void addPicture(const std::string& name);                           // "NAME.png"
  void addText(const std::string& name, const std::string& content);  // file NAME as given
  void remove(const std::string& file);                               // a file relative to the root

 private:
  std::filesystem::path root_;
  std::vector<Animal> animals_;
};

// A headless game on a pack.
class Game {
 public:
  // `args` are extra runner options, e.g. {"--system-language", "ru", "--pref", "rate=1"}.
  explicit Game(const Pack& pack, std::vector<std::string> args = {});
  ~Game();

  // Whether start-up succeeded, and the error if not.
  bool started() const { return started_; }
  const std::string& startError() const { return startError_; }

  // Runs a command; a command error fails the current test. Returns what it printed (dump, state).
  std::string run(const std::string& command);
  // Runs a command and returns its error text ("" when it worked).
  std::string tryRun(const std::string& command);

  nlohmann::json state();
  nlohmann::json dump(const std::string& selector);

  // Transcript lines ("[T] SUBJECT EVENT") since the last mark (or since start).
  void mark() { mark_ = session_->lines().size(); }
  std::vector<std::string> since() const;
  // The transcript lines since the mark without their time stamps.
  std::vector<std::string> effects() const;
  // Whether a line since the mark ends with `effect` ("audio_src play Music/a01"), optionally at
  // time `at` ("1.500").
  bool saw(const std::string& effect, const std::string& at = "") const;
  // The time stamp of the first line since the mark that ends with `effect`, or -1.
  double when(const std::string& effect) const;
  // Every line of the run so far.
  const std::vector<std::string>& all() const { return session_->lines(); }

  frontend::Session& session() { return *session_; }
  eng::Engine& engine() { return session_->engine(); }
  // The game's controller (the scene's "GameManager").
  game::Controller& controller();

 private:
  std::unique_ptr<frontend::Session> session_;
  bool started_ = false;
  std::string startError_;
  std::size_t mark_ = 0;
};

// Runs the real `animals --headless` binary with `args` and `script` on standard input.
struct ProcessResult {
  int status = -1;
  std::string out, err;
};
ProcessResult runAnimals(const std::vector<std::string>& args, const std::string& script);

// The whole of the file `f` as bytes ("" when it cannot be read).
std::string fileBytes(const std::filesystem::path& f);

// A fresh temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// A bare engine on the simulated platform, started (its first frame run), with nothing in its
// scene: an effect log that keeps its lines, resources on a temporary folder, in-memory
// preferences and the simulated device.
struct SimEnv {
  TempDir assets;
  eng::PrintingLog log{nullptr, true};
  eng::Resources resources{assets.path, log};
  eng::MemoryPrefs prefs;
  eng::sim::SimDevice device{"en", log};
  eng::Settings settings;
  eng::Engine engine;

  explicit SimEnv(std::uint64_t seed = 1);
  // Runs `n` frames of 10 ms (100 frames a second).
  void frames(int n);
  eng::Scene& scene() { return engine.scene(); }
};

}  // namespace support
