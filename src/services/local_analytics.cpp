#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/storage/files.h"
#include "services/analytics_client.h"

namespace Analytics {

namespace {

// The events file keeps the newest events: at most kMaxEvents of them and kMaxBytes in all. When
// a write goes past either, it is cut back to the newest events within three quarters of both,
// so that it is rewritten once in a few hundred events rather than at every one.
constexpr std::size_t kMaxEvents = 1000;
constexpr std::size_t kMaxBytes = 256 * 1024;
// The longest line an event makes; a longer one in the file is damage, skipped when it is read.
constexpr std::size_t kMaxLineBytes = 4096;

// Reads `file` a block at a time and hands `line` each of its lines (without the newline) of at
// most kMaxLineBytes; longer ones are skipped as they stream past, so that memory stays bounded
// whatever the file holds. The last line counts even without its newline. Says whether the file
// ends in a newline (or is empty): if not, the next event must start a line of its own.
template <class Line>
bool eachLine(const std::string& file, Line&& line) {
  std::ifstream in(file, std::ios::binary);
  std::string current;
  bool tooLong = false, endsInNewline = true;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    const auto n = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < n;) {
      const char* nl = static_cast<const char*>(std::memchr(block + i, '\n', n - i));
      const std::size_t upTo = nl ? static_cast<std::size_t>(nl - block) : n;
      if (!tooLong && current.size() + (upTo - i) <= kMaxLineBytes)
        current.append(block + i, upTo - i);
      else
        tooLong = true;
      if (!nl) break;
      if (!tooLong) line(current);
      current.clear();
      tooLong = false;
      i = upTo + 1;
    }
    endsInNewline = block[n - 1] == '\n';
  }
  if (!endsInNewline && !tooLong) line(current);
  return endsInNewline;
}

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
      if (forced.empty() && !file.empty()) {
        const std::filesystem::path path = file;
        std::string why;
        ok = eng::files::append(path.parent_path(), path.filename().string(), {}, why);
      }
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
      eng::files::removeScratch(path_.parent_path(), path_.filename().string());
      endsInNewline_ = eachLine(file_, [&](const std::string&) { ++events_; });
      std::error_code ec;
      const auto size = std::filesystem::file_size(path_, ec);
      bytes_ = ec ? 0 : static_cast<std::size_t>(size);
      counted_ = true;
    }
    // After a damaged tail (a line cut short), the event starts a line of its own.
    const std::string text = endsInNewline_ ? line : "\n" + line;
    std::string why;
    if (!eng::files::append(path_.parent_path(), path_.filename().string(), text, why)) {
      if (!warned_) engine_.log().effect("log", "analytics: " + why);
      warned_ = true;
      return;
    }
    endsInNewline_ = true;
    ++events_;
    bytes_ += text.size();
    if (events_ > kMaxEvents || bytes_ > kMaxBytes) trim();
  }

  // Rewrites the file (beside it, then in its place) with its newest events; lines that are no
  // event (too long, or not JSON: damage) are left out.
  void trim() {
    std::deque<std::string> keep;
    std::size_t bytes = 0;
    eachLine(file_, [&](const std::string& l) {
      if (!nlohmann::json::accept(l)) return;
      keep.push_back(l);
      bytes += l.size() + 1;
      while (!keep.empty() && (keep.size() > kMaxEvents * 3 / 4 || bytes > kMaxBytes * 3 / 4)) {
        bytes -= keep.front().size() + 1;
        keep.pop_front();
      }
    });
    std::string text;
    text.reserve(bytes);
    for (const std::string& l : keep) text += l + '\n';
    std::string why;
    if (eng::files::replace(path_.parent_path(), path_.filename().string(), text, why) !=
        eng::files::Written::Ok) {
      engine_.log().effect("log", "analytics: " + why);
      return;
    }
    events_ = keep.size();
    bytes_ = bytes;
    endsInNewline_ = true;
  }

  eng::Engine& engine_;
  std::string file_;
  std::filesystem::path path_ = file_;
  std::thread worker_;
  std::atomic<int> status_{0};
  bool checked_ = false;  // a check was started (and, without threads, is done)
  bool reported_ = false;
  bool counted_ = false;  // events_ and bytes_ say what the file holds
  bool endsInNewline_ = true;
  bool warned_ = false;  // a write that failed was logged
  std::size_t events_ = 0, bytes_ = 0;
};

}  // namespace

std::unique_ptr<AnalyticsClient> makeLocalAnalyticsClient(eng::Engine& engine) {
  return std::make_unique<LocalClient>(engine);
}

}  // namespace Analytics
