// The scene file on any bytes: it loads, or the game refuses it with a message; a loaded scene
// then runs a few frames. The seeds are the game's scene, and each of its objects alone in a
// scene of its own (CMakeLists.txt): the loader reads a small scene as it reads the whole one,
// in a fraction of the time.
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "harness.h"

namespace {

// The data folder the scene is written to, in memory where there is /dev/shm (rewriting a file
// on a disk's file system costs more than loading a small scene), gone with the process. It
// holds no settings file (the game's settings are given as they would be read from it), only the
// game's texts beside the scene.
class SceneFolder {
 public:
  SceneFolder() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    dir_ = (std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path()) /
           ("animals-scene-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::copy_file(std::filesystem::path(ANIMALS_SOURCE_DIR) / "data" / "texts.json",
                               dir_ / "texts.json",
                               std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(std::filesystem::path(ANIMALS_SOURCE_DIR) / "data" / "settings.json");
    flatten(nlohmann::json::parse(in), "");
  }
  ~SceneFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SceneFolder(const SceneFolder&) = delete;
  SceneFolder& operator=(const SceneFolder&) = delete;
  const std::filesystem::path& dir() const { return dir_; }
  const std::map<std::string, std::string>& settings() const { return settings_; }

 private:
  void flatten(const nlohmann::json& j, const std::string& key) {
    if (j.is_object()) {
      for (const auto& [k, v] : j.items()) {
        std::string inner = key;
        if (!inner.empty()) inner += '.';
        inner += k;
        flatten(v, inner);
      }
    } else {
      settings_[key] = j.is_string() ? j.get<std::string>() : j.dump();
    }
  }
  std::filesystem::path dir_;
  std::map<std::string, std::string> settings_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const SceneFolder folder;
  fuzz::writeFile(folder.dir() / "scene.json", data, size);
  frontend::SessionOptions o;
  o.assets = fuzz::pack().root();
  o.dataDir = folder.dir();
  o.fps = 30;
  o.settings = folder.settings();
  frontend::Session game(o, nullptr, false);
  std::string error;
  if (!game.start(error)) return 0;
  game.execute("frames 10", error);
  return 0;
}
