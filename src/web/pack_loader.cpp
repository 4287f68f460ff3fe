#include "web/pack_loader.h"

#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace web {

namespace {

// Fetches at a time: enough to keep the line busy, few enough that one asked for in a hurry
// does not queue behind many.
constexpr int kInFlight = 4;
constexpr int kTries = 4;

// A path of the pack as a URL path, encoded as the page's encodeURIComponent does (per part), so
// that the service worker stores each file under one address.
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

// Tells the page how far the pack has come (for its progress bar).
EM_JS(void, web_pack_progress, (double arrived, double total), {
  if (Module.onPackProgress) Module.onPackProgress(arrived, total);
});

}  // namespace

bool PackLoader::open(const std::string& index, const std::string& root, const std::string& baseUrl,
                      std::string& error) {
  std::ifstream in(index);
  const auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("files") || !j["files"].is_array()) {
    error = "the pack's index " + index + " cannot be read";
    return false;
  }
  const std::string version = j.value("version", std::string());
  namespace fs = std::filesystem;
  for (const auto& f : j["files"]) {
    if (!f.is_object() || !f.contains("path") || !f["path"].is_string()) continue;
    const std::string rel = f["path"].get<std::string>();
    // The index comes with the site; a path that would leave the root is ignored all the same.
    if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos) continue;
    Entry e;
    e.file = root + "/" + rel;
    e.url = baseUrl + "/" + urlPath(rel) + (version.empty() ? "" : "?v=" + version);
    e.bytes = f.value("bytes", std::uint64_t{0});
    e.sound.rate = f.value("rate", 0);
    e.sound.channels = f.value("channels", 0);
    e.sound.frames = f.value("frames", std::int64_t{0});
    std::error_code ec;
    fs::create_directories(fs::path(e.file).parent_path(), ec);
    if (fs::exists(e.file, ec)) e.state = State::Here;  // came with the page
    if (e.state != State::Here) ++left_;
    bytesTotal_ += e.bytes;
    if (e.state == State::Here) bytesArrived_ += e.bytes;
    e.owner = this;
    e.index = entries_.size();
    byFile_[e.file] = entries_.size();
    entries_.push_back(std::move(e));
  }
  web_pack_progress(static_cast<double>(bytesArrived_), static_cast<double>(bytesTotal_));
  return true;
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
  for (std::size_t u : urgent_)
    if (u == it->second) return;
  urgent_.push_front(it->second);
  pump();
}

void PackLoader::pump() {
  while (inFlight_ < kInFlight) {
    std::size_t i = entries_.size();
    while (!urgent_.empty() && i == entries_.size()) {
      const std::size_t u = urgent_.front();
      urgent_.pop_front();
      if (entries_[u].state == State::Waiting) i = u;
    }
    while (i == entries_.size() && next_ < entries_.size()) {
      if (entries_[next_].state == State::Waiting) i = next_;
      ++next_;
    }
    if (i == entries_.size()) return;
    start(i);
  }
}

void PackLoader::start(std::size_t i) {
  Entry& e = entries_[i];
  e.state = State::Fetching;
  ++inFlight_;
  ++e.tries;
  // The entry rides along as the callback's argument (the list does not move once read).
  emscripten_async_wget2(e.url.c_str(), e.file.c_str(), "GET", "", &e, onLoad, onError, nullptr);
}

void PackLoader::onLoad(unsigned, void* arg, const char*) {
  auto* e = static_cast<Entry*>(arg);
  e->owner->finished(e->index, true);
}

void PackLoader::onError(unsigned, void* arg, int status) {
  auto* e = static_cast<Entry*>(arg);
  std::fprintf(stderr, "animals: fetching %s failed (HTTP %d)\n", e->url.c_str(), status);
  e->owner->finished(e->index, false);
}

void PackLoader::finished(std::size_t i, bool ok) {
  Entry& e = entries_[i];
  --inFlight_;
  if (ok || e.tries >= kTries) {
    // A file that cannot be fetched counts as here (missing): the game goes on without it
    // rather than waiting for ever.
    e.state = State::Here;
    --left_;
    bytesArrived_ += e.bytes;
    web_pack_progress(static_cast<double>(bytesArrived_), static_cast<double>(bytesTotal_));
  } else {
    e.state = State::Waiting;
    urgent_.push_back(i);
  }
  pump();
}

}  // namespace web
