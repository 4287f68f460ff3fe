#include "web/pack_loader.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_set>

namespace web {

namespace {

// Fetches at a time: enough to keep the line busy, few enough that one asked for in a hurry
// does not queue behind many.
constexpr int kInFlight = 4;
// The pause before a failed file is tried again: doubling from the first, up to the longest.
constexpr double kFirstPauseMs = 500;
constexpr double kLongestPauseMs = 30000;
// The whole loader's pause while the server fails: doubling with each failure in a row, up to
// the longest, with one fetch at a time between pauses to see whether it answers again.
constexpr double kLongestHoldMs = 5000;
// Failures in a row after which the page is told that the server does not answer.
constexpr int kTroubleAfter = 3;

// A path of the pack as a URL path, encoded as the page's encodeURIComponent does (per part), so
// that each file is kept under one address.
std::string urlPath(const std::string& rel) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : rel) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~' || c == '/' || c == '!' || c == '*' || c == '\'' ||
        c == '(' || c == ')') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Every file under the folder `dir`, by path, found with the C library's folder reading (lighter
// than the C++ library's walk, which makes a path object and a stack entry at each step).
void filesUnder(const std::string& dir, std::unordered_set<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    std::string path = dir;
    path += '/';
    path += name;
    if (e->d_type == DT_DIR)
      filesUnder(path, out);
    else
      out.insert(std::move(path));
  }
  closedir(d);
}

}  // namespace

bool PackLoader::open(const std::string& index, const std::string& root, const std::string& baseUrl,
                      bool saveData, std::string& error) {
  // Read whole with one read and parsed from memory: parsing from the stream, or reading it a
  // character at a time, goes through the stream for each character, which the page's first
  // frame waits for.
  std::string text;
  if (std::ifstream in{index, std::ios::binary | std::ios::ate}) {
    text.resize(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  // Parsed from the same kind of characters as the game's other data files (eng::JsonDoc), so
  // that the module has, and compiles as the page starts, one JSON reader rather than two.
  const std::string_view chars(text);
  const auto j = nlohmann::json::parse(chars.begin(), chars.end(), nullptr, false);
  if (!j.is_object() || !j.contains("files") || !j["files"].is_array()) {
    error = "the pack's index " + index + " cannot be read";
    return false;
  }
  const std::string version = j.value("version", std::string());
  namespace fs = std::filesystem;
  std::unordered_set<std::string> folders;  // made already (most files share a folder with others)
  // The files that came with the page, from one walk of the root rather than a look for each
  // of the index's files.
  std::unordered_set<std::string> here;
  filesUnder(root, here);
  for (const auto& f : j["files"]) {
    if (!f.is_object() || !f.contains("path") || !f["path"].is_string()) continue;
    const std::string rel = f["path"].get<std::string>();
    // The index comes with the site; a path that would leave the root is ignored all the same.
    if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos) continue;
    Entry e;
    e.file = root + "/" + rel;
    e.url = baseUrl + "/" + urlPath(rel) + (version.empty() ? "" : "?v=" + version);
    e.bytes = f.value("bytes", std::uint64_t{0});
    e.hash = f.value("sha256", std::string());
    e.sound.rate = f.value("rate", 0);
    e.sound.channels = f.value("channels", 0);
    e.sound.frames = f.value("frames", std::int64_t{0});
    std::error_code ec;
    if (std::string folder = e.file.substr(0, e.file.rfind('/')); folders.insert(folder).second)
      fs::create_directories(folder, ec);
    if (here.count(e.file)) e.state = State::Here;  // came with the page
    byFile_[e.file] = entries_.size();
    entries_.push_back(std::move(e));
  }
  const std::size_t early = j.value("early", entries_.size());
  ahead_ = saveData ? std::min(early, entries_.size()) : entries_.size();
  for (std::size_t i = 0; i < ahead_; ++i) want(entries_[i]);
  progress();
  return true;
}

void PackLoader::want(Entry& e) {
  if (e.wanted) return;
  e.wanted = true;
  bytesWanted_ += e.bytes;
  if (e.state == State::Here)
    bytesArrived_ += e.bytes;
  else
    ++left_;
}

void PackLoader::progress() const {
  page_.progress(bytesArrived_, bytesWanted_);
}

bool PackLoader::listed(const std::string& file) const {
  return byFile_.count(file) > 0;
}

bool PackLoader::arrived(const std::string& file) const {
  auto it = byFile_.find(file);
  return it == byFile_.end() || entries_[it->second].state == State::Here;
}

bool PackLoader::sound(const std::string& file, eng::SoundInfo& info) const {
  auto it = byFile_.find(file);
  if (it == byFile_.end() || entries_[it->second].sound.rate <= 0) return false;
  info = entries_[it->second].sound;
  return true;
}

void PackLoader::hurry(const std::string& file) {
  auto it = byFile_.find(file);
  if (it == byFile_.end() || entries_[it->second].state != State::Waiting) return;
  Entry& e = entries_[it->second];
  if (!e.wanted) {
    want(e);
    progress();
  }
  if (std::find(urgent_.begin(), urgent_.end(), it->second) == urgent_.end())
    urgent_.push_front(it->second);
  pump();
}

void PackLoader::setOnline(bool online) {
  online_ = online;
  if (!online) return;
  for (Entry& e : entries_) {
    e.retryAt = 0;
    e.tries = 0;
  }
  holdUntil_ = 0;
  pump();
}

void PackLoader::pump() {
  if (!online_) return;
  const double now = page_.now();
  auto ready = [&](std::size_t i) {
    return entries_[i].state == State::Waiting && entries_[i].retryAt <= now;
  };
  // While the server fails, nothing starts until the loader's pause is over, and then one fetch
  // at a time.
  const int room = failStreak_ > 0 ? 1 : kInFlight;
  while (now >= holdUntil_ && inFlight_ < room) {
    std::size_t pick = entries_.size();
    // What the game asked for first, then files whose pause is over, then the rest in order.
    for (auto u = urgent_.begin(); u != urgent_.end() && pick == entries_.size();) {
      if (entries_[*u].state != State::Waiting) {
        u = urgent_.erase(u);
      } else if (ready(*u)) {
        pick = *u;
        urgent_.erase(u);
      } else {
        ++u;
      }
    }
    for (std::size_t k = 0; k < retry_.size() && pick == entries_.size(); ++k) {
      if (ready(retry_[k])) {
        pick = retry_[k];
        retry_.erase(retry_.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
    while (pick == entries_.size() && next_ < ahead_) {
      if (ready(next_)) pick = next_;
      ++next_;
    }
    if (pick == entries_.size()) break;
    start(pick);
  }
  // The earliest pause still running: the page calls again when it ends.
  double soonest = 0;
  auto paused = [&](std::size_t i) {
    const Entry& e = entries_[i];
    if (e.state == State::Waiting && e.retryAt > now && (soonest == 0 || e.retryAt < soonest))
      soonest = e.retryAt;
  };
  for (std::size_t i : retry_) paused(i);
  for (std::size_t i : urgent_) paused(i);
  if (holdUntil_ > now && (soonest == 0 || holdUntil_ > soonest)) soonest = holdUntil_;
  if (soonest > 0 && (wakeAt_ <= now || soonest < wakeAt_)) {
    wakeAt_ = soonest;
    page_.wake(std::max(0.0, soonest - now));
  }
}

void PackLoader::start(std::size_t i) {
  Entry& e = entries_[i];
  e.state = State::Fetching;
  e.startedAt = page_.now();
  e.probe = failStreak_ > 0;
  ++inFlight_;
  page_.fetch(i, e.url, e.file, e.bytes, e.hash);
}

void PackLoader::finished(std::size_t i, bool ok) {
  if (i >= entries_.size() || entries_[i].state != State::Fetching) return;
  Entry& e = entries_[i];
  --inFlight_;
  const double now = page_.now();
  if (ok) {
    e.state = State::Here;
    e.tries = 0;
    // The server answers: every fetch may start again at once.
    if (failStreak_ >= kTroubleAfter) page_.trouble(false);
    failStreak_ = 0;
    holdUntil_ = 0;
    if (e.wanted) {
      --left_;
      bytesArrived_ += e.bytes;
      progress();
    }
  } else {
    // Tried again after a pause; the game waits for the file meanwhile (a picture stays out, a
    // sound comes when it is here).
    e.state = State::Waiting;
    if (failStreak_ == 0 || e.startedAt > lastFailAt_) {
      // The loader's pause grows with each failure in a row; fetches that were under way when
      // the one before failed add nothing (they met the same outage).
      ++failStreak_;
      lastFailAt_ = now;
      holdUntil_ =
          now + std::min(kLongestHoldMs, kFirstPauseMs * (1 << std::min(failStreak_ - 1, 16)));
      if (failStreak_ == kTroubleAfter) page_.trouble(true);
    }
    // The file's own pause grows only with failures met while the server answered others (a
    // file that keeps coming wrong is not fetched whole again and again); one tried while the
    // server was failing waits for the server, not longer.
    if (!e.probe) {
      const double pause = std::min(kLongestPauseMs, kFirstPauseMs * (1 << std::min(e.tries, 16)));
      ++e.tries;
      e.retryAt = now + pause;
    }
    if (std::find(urgent_.begin(), urgent_.end(), i) == urgent_.end()) retry_.push_back(i);
  }
  pump();
}

}  // namespace web
