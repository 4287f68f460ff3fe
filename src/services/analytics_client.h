// The analytics client the analytics wrapper talks to, and the local client the game ships
// with: it appends every event as one JSON line (time, name, parameters) to a file in the
// player's data folder (setting "analytics.file"; none: events are only reported) and sends
// nothing over the network. Events are reported on the effect log as
// "analytics event NAME KEY=VALUE".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace Analytics {

enum class DependencyStatus { Available, UnavailableOther };

struct Parameter {
  std::string name;
  std::string value;
};

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  // Starts the readiness check; `done` runs on a worker thread when it completes.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  // Main thread, every frame: reports a completed check.
  virtual void poll() = 0;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<Parameter>& params) = 0;

  // The client's predefined names.
  static constexpr const char* kEventLevelUp = "level_up";
  static constexpr const char* kParameterLevel = "level";
  static constexpr const char* kEventAdImpression = "ad_impression";
  static constexpr const char* kEventPurchase = "purchase";
};

std::unique_ptr<AnalyticsClient> makeLocalAnalyticsClient(eng::Engine& engine);

}  // namespace Analytics
