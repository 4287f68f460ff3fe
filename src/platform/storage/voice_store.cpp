#include "platform/storage/voice_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/audio/recording.h"
#include "platform/storage/files.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Files of the folder that are not recordings start with this: a take, or a recording being
// written (left behind only by a crash, and removed when the folder is read).
constexpr char kScratch = '~';
// The most files of the folder looked at: it holds kMaxRecordings and a few more.
constexpr std::size_t kMaxEntries = 4096;

bool plainByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// A sound name as a file name: letters, digits, "_" and "-" as they are, every other byte as
// %XX, so that no name can reach outside the folder or collide with another.
std::string encoded(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    if (plainByte(ch)) {
      out += ch;
    } else {
      const auto c = static_cast<unsigned char>(ch);
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool decoded(std::string_view s, std::string& out) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (plainByte(s[i])) {
      out += s[i];
    } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return !out.empty();
}

bool languageTag(std::string_view s) {
  return !s.empty() && s.size() <= 8 &&
         s.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
}

// "SOUND.LANG.SERIAL.wav" into its key "SOUND.LANG" and serial.
bool parseName(const std::string& name, std::string& key, std::uint64_t& serial) {
  if (name.size() < 5 || name.compare(name.size() - 4, 4, ".wav") != 0) return false;
  const std::string stem = name.substr(0, name.size() - 4);
  const auto s = stem.rfind('.');
  if (s == std::string::npos || s + 1 >= stem.size()) return false;
  const std::string digits = stem.substr(s + 1);
  if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  serial = std::stoull(digits);
  const std::string rest = stem.substr(0, s);
  const auto l = rest.rfind('.');
  if (l == std::string::npos) return false;
  std::string sound;
  if (!languageTag(rest.substr(l + 1)) || !decoded(rest.substr(0, l), sound)) return false;
  key = VoiceStore::key(sound, rest.substr(l + 1));
  return true;
}

ClipRef clipOf(std::string name, fs::path path, std::size_t frames, int rate) {
  Clip c;
  c.name = std::move(name);
  c.path = std::move(path);
  c.sampleRate = rate;
  c.channels = 1;
  const auto n = static_cast<Micros>(frames);
  c.length = n / rate * kMicrosPerSecond + n % rate * kMicrosPerSecond / rate;
  return std::make_shared<Clip>(std::move(c));
}

void syncFolder(const fs::path& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

VoiceStore::VoiceStore(fs::path dir, EffectLog& log) : dir_(std::move(dir)), log_(log) {
  if (!dir_.empty()) load();
}

std::string VoiceStore::key(std::string_view sound, std::string_view lang) {
  std::string k(sound);
  k += '.';
  k += lang;
  return k;
}

ClipRef VoiceStore::find(std::string_view k) const {
  auto it = kept_.find(k);
  return it == kept_.end() ? nullptr : it->second;
}

fs::path VoiceStore::fileFor(std::string_view k, std::uint64_t serial) const {
  const auto dot = k.rfind('.');
  return dir_ / (encoded(k.substr(0, dot)) + "." + std::string(k.substr(dot + 1)) + "." +
                 std::to_string(serial) + ".wav");
}

void VoiceStore::load() {
  std::error_code ec;
  if (files::isLink(dir_)) {
    log_.effect("log", "the folder " + dir_.string() + " is a link; its recordings are not read");
    return;
  }
  if (!fs::is_directory(dir_, ec)) return;
  struct Found {
    std::uint64_t serial;
    fs::path file;
  };
  std::map<std::string, Found> newest;
  std::vector<fs::path> stale;
  std::size_t seen = 0;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end && seen < kMaxEntries;
       it.increment(ec), ++seen) {
    const fs::path file = it->path();
    const std::string name = file.filename().string();
    if (!name.empty() && name[0] == kScratch) {
      stale.push_back(file);
      continue;
    }
    std::string k;
    std::uint64_t serial = 0;
    if (it->is_symlink(ec)) {
      log_.effect("log", "recording " + file.string() + " is a link; skipped");
      continue;
    }
    if (!it->is_regular_file(ec) || !parseName(name, k, serial)) continue;
    serial_ = std::max(serial_, serial);
    auto found = newest.find(k);
    if (found == newest.end()) {
      newest.emplace(k, Found{serial, file});
    } else if (serial > found->second.serial) {
      stale.push_back(found->second.file);  // an older version a crash left behind
      found->second = {serial, file};
    } else {
      stale.push_back(file);
    }
  }
  for (const fs::path& f : stale) fs::remove(f, ec);
  for (auto& [k, f] : newest) {
    const auto clip = probeClip(f.file);
    const bool fits = clip && clip->channels >= 1 && clip->channels <= 2 && clip->sampleRate > 0 &&
                      clip->length > 0 && clip->length <= toMicros(kMaxSeconds + 0.05);
    if (!fits) {
      log_.effect("log", "recording " + f.file.string() + " is damaged; skipped");
      continue;
    }
    if (kept_.size() >= kMaxRecordings) {
      log_.effect("log", "recording " + f.file.string() + " is one too many; skipped");
      continue;
    }
    Clip c = *clip;
    c.name = "voices/" + k;
    kept_.emplace(k, std::make_shared<Clip>(std::move(c)));
  }
}

VoiceStore::Result VoiceStore::write(const std::string& bytes, const fs::path& file,
                                     std::string& why) {
  switch (files::replace(dir_, file.filename().string(), bytes, why)) {
    case files::Written::Ok:
      return Result::Ok;
    case files::Written::Full:
      return Result::Full;
    case files::Written::Unwritable:
      break;
  }
  return Result::Unwritable;
}

VoiceStore::Result VoiceStore::keep(std::string_view k, const std::vector<float>& samples,
                                    int rate) {
  if (rate <= 0 || samples.empty()) return lastKeep_ = Result::Unwritable;
  if (!find(k) && kept_.size() >= kMaxRecordings) return lastKeep_ = Result::Full;
  const std::size_t frames = std::min(samples.size(), static_cast<std::size_t>(kMaxSeconds * rate));
  const std::string name = "voices/" + std::string(k);
  if (dir_.empty()) {
    kept_[std::string(k)] = clipOf(name, {}, frames, rate);
    ++generation_;
    return lastKeep_ = Result::Ok;
  }
  const std::vector<float> cut(samples.begin(),
                               samples.begin() + static_cast<std::ptrdiff_t>(frames));
  const fs::path file = fileFor(k, ++serial_);
  std::string why;
  const Result r = write(recording::wavFile(cut, rate), file, why);
  if (r != Result::Ok) {
    log_.effect("log", "could not keep the recording " + name + ": " + why);
    return lastKeep_ = r;
  }
  if (confirmLater_) {
    if (!pending_.file.empty()) settle(Result::Unwritable);  // an answer that never came
    pending_ = {std::string(k), file, frames, rate};
    ++generation_;  // to be stored
    return lastKeep_ = Result::Pending;
  }
  std::error_code ec;
  if (ClipRef old = find(k)) fs::remove(old->path, ec);
  kept_[std::string(k)] = clipOf(name, file, frames, rate);
  ++generation_;
  return lastKeep_ = Result::Ok;
}

void VoiceStore::settle(Result r) {
  if (pending_.file.empty()) return;
  PendingKeep p = std::move(pending_);
  pending_ = {};
  std::error_code ec;
  if (r != Result::Ok) {
    fs::remove(p.file, ec);
    log_.effect("log", "could not keep the recording voices/" + p.key + ": it was not stored");
    lastKeep_ = r == Result::Full ? Result::Full : Result::Unwritable;
    return;
  }
  if (ClipRef old = find(p.key)) fs::remove(old->path, ec);
  kept_[p.key] = clipOf("voices/" + p.key, p.file, p.frames, p.rate);
  ++generation_;
  lastKeep_ = Result::Ok;
}

ClipRef VoiceStore::take(const std::vector<float>& samples, int rate) {
  dropTake();
  if (rate <= 0 || samples.empty()) return nullptr;
  const std::size_t frames = std::min(samples.size(), static_cast<std::size_t>(kMaxSeconds * rate));
  if (dir_.empty()) return take_ = clipOf("voices/take", {}, frames, rate);
  const std::vector<float> cut(samples.begin(),
                               samples.begin() + static_cast<std::ptrdiff_t>(frames));
  const fs::path file =
      dir_ / (std::string(1, kScratch) + "take." + std::to_string(++serial_) + ".wav");
  std::string why;
  if (write(recording::wavFile(cut, rate), file, why) != Result::Ok) {
    log_.effect("log", "could not write the take to listen to: " + why);
    return nullptr;
  }
  return take_ = clipOf("voices/take", file, frames, rate);
}

void VoiceStore::dropTake() {
  if (take_ && !take_->path.empty()) {
    std::error_code ec;
    fs::remove(take_->path, ec);
  }
  take_ = nullptr;
}

bool VoiceStore::remove(std::string_view k) {
  auto it = kept_.find(k);
  if (it == kept_.end()) return true;
  if (!it->second->path.empty()) {
    std::error_code ec;
    if (!fs::remove(it->second->path, ec) && ec) {
      log_.effect("log",
                  "could not delete the recording " + it->second->name + ": " + ec.message());
      return false;
    }
    syncFolder(dir_);
  }
  kept_.erase(it);
  ++generation_;
  return true;
}

bool VoiceStore::removeAll() {
  bool all = true;
  for (auto it = kept_.begin(); it != kept_.end();) {
    const std::string k = it->first;
    ++it;
    all &= remove(k);
  }
  return all;
}

}  // namespace eng
