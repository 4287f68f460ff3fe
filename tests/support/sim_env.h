// A bare engine on the simulated platform for the engine's own tests: an effect log that keeps
// its lines, resources on a temporary directory, in-memory preferences and the simulated device.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/printing_log.h"
#include "platform/sim/sim_device.h"

namespace envtest {

// A fresh temporary directory, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/animals-engine-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct SimEnv {
  TempDir assets;
  eng::PrintingLog log{nullptr, true};
  eng::Resources resources{assets.path, log};
  eng::MemoryPrefs prefs;
  eng::sim::SimDevice device{"en", log};
  eng::Settings settings;
  eng::Engine engine;

  explicit SimEnv(std::uint64_t seed = 1)
      : engine(eng::Platform{log, resources, prefs, device, settings, seed, nullptr, {}}) {
    log.setClock(&engine.clock());
    engine.firstFrame();
  }
  // Runs `n` frames of 10 ms (100 frames a second).
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(10'000);
  }
  eng::Scene& scene() { return engine.scene(); }
};

}  // namespace envtest
