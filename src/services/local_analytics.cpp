#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "services/analytics_client.h"

namespace Analytics {

namespace {

class LocalClient final : public AnalyticsClient {
 public:
  explicit LocalClient(eng::Engine& e) : engine_(e), file_(e.settings().get("analytics.file")) {}
  ~LocalClient() override {
    if (worker_.joinable()) worker_.join();
  }

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
    engine_.log().effect("analytics", "check");
    if (worker_.joinable()) worker_.join();  // a check asked for again replaces the finished one
    reported_ = false;
    checked_ = false;
    // The check: the events file (if any) can be opened for appending; a setting can force it.
    const std::string forced = engine_.settings().get("analytics.status");
    const std::string file = file_;
    auto check = [this, forced, file, done = std::move(done)] {
      bool ok = forced.empty() ? true : forced == "available";
      if (forced.empty() && !file.empty())
        ok = static_cast<bool>(std::ofstream(file, std::ios::app));
      const DependencyStatus s =
          ok ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
      if (done) done(s);
      status_.store(s == DependencyStatus::Available ? 1 : 2);
    };
#ifdef ANIMALS_NO_THREADS
    check();
    checked_ = true;
#else
    worker_ = std::thread(std::move(check));
    checked_ = true;
#endif
  }

  void poll() override {
    if (reported_ || !checked_) return;
    if (worker_.joinable())
      worker_.join();  // the check is quick: its result is reported within the first frame
    reported_ = true;
    engine_.log().effect("analytics",
                         status_.load() == 1 ? "status available" : "status unavailable");
  }

  void LogEvent(const std::string& name) override {
    LogEvent(name, {});
  }

  void LogEvent(const std::string& name, const std::vector<Parameter>& params) override {
    std::string line = "event " + name;
    nlohmann::ordered_json j;
    j["time"] = engine_.clock().realtimeSinceStartup();
    j["name"] = name;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& prm : params) {
      line += " " + prm.name + "=" + prm.value;
      p[prm.name] = prm.value;
    }
    j["params"] = p;
    engine_.log().effect("analytics", line);
    if (file_.empty()) return;
    std::ofstream out(file_, std::ios::app);
    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  }

 private:
  eng::Engine& engine_;
  std::string file_;
  std::thread worker_;
  std::atomic<int> status_{0};
  bool checked_ = false;  // a check was started (and, without threads, is done)
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<AnalyticsClient> makeLocalAnalyticsClient(eng::Engine& engine) {
  return std::make_unique<LocalClient>(engine);
}

}  // namespace Analytics
