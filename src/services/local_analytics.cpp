#include <atomic>
#include <cstdio>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "services/analytics_client.h"

namespace Analytics {

namespace {

// The events file keeps the newest events: at most kMaxEvents of them and kMaxBytes in all. When
// a write goes past either, it is cut back to the newest events within three quarters of both,
// so that it is rewritten once in a few hundred events rather than at every one.
constexpr std::size_t kMaxEvents = 1000;
constexpr std::size_t kMaxBytes = 256 * 1024;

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
    append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  }

 private:
  void append(const std::string& line) {
    if (!counted_) {  // what the file already holds, once
      std::ifstream in(file_, std::ios::binary);
      for (std::string l; std::getline(in, l);) {
        ++events_;
        bytes_ += l.size() + 1;
      }
      counted_ = true;
    }
    {
      std::ofstream out(file_, std::ios::app | std::ios::binary);
      out << line;
      if (!out) return;
    }
    ++events_;
    bytes_ += line.size();
    if (events_ > kMaxEvents || bytes_ > kMaxBytes) trim();
  }

  // Rewrites the file (beside it, then in its place) with its newest events.
  void trim() {
    std::deque<std::string> keep;
    std::size_t bytes = 0;
    {
      std::ifstream in(file_, std::ios::binary);
      for (std::string l; std::getline(in, l);) {
        keep.push_back(std::move(l));
        bytes += keep.back().size() + 1;
        while (!keep.empty() && (keep.size() > kMaxEvents * 3 / 4 || bytes > kMaxBytes * 3 / 4)) {
          bytes -= keep.front().size() + 1;
          keep.pop_front();
        }
      }
    }
    const std::string tmp = file_ + ".tmp";
    {
      std::ofstream out(tmp, std::ios::trunc | std::ios::binary);
      for (const std::string& l : keep) out << l << '\n';
      if (!out) {
        std::remove(tmp.c_str());
        return;
      }
    }
    if (std::rename(tmp.c_str(), file_.c_str()) != 0) {
      std::remove(tmp.c_str());
      return;
    }
    events_ = keep.size();
    bytes_ = bytes;
  }

  eng::Engine& engine_;
  std::string file_;
  std::thread worker_;
  std::atomic<int> status_{0};
  bool checked_ = false;  // a check was started (and, without threads, is done)
  bool reported_ = false;
  bool counted_ = false;  // events_ and bytes_ say what the file holds
  std::size_t events_ = 0, bytes_ = 0;
};

}  // namespace

std::unique_ptr<AnalyticsClient> makeLocalAnalyticsClient(eng::Engine& engine) {
  return std::make_unique<LocalClient>(engine);
}

}  // namespace Analytics
