#include "platform/resources.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sound_file.h"

namespace eng {

namespace fs = std::filesystem;

Resources::Resources(fs::path root, EffectLog& log) : log_(log) {
  std::error_code ec;
  root_ = fs::weakly_canonical(root, ec);
  if (ec) root_ = root;
}

std::optional<fs::path> Resources::locate(std::string_view name, std::string_view suffix) const {
  std::string full(name);
  full += suffix;
  const fs::path rel(full);  // paths are UTF-8 on every target platform
  // A NUL would cut the name short where the system reads it: such a name finds nothing.
  if (full.empty() || full.find('\0') != std::string::npos || rel.is_absolute() ||
      rel.has_root_name())
    return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  const fs::path candidate = root_ / rel;
  if (arrival_ && arrival_->listed(candidate.string()) && !arrival_->arrived(candidate.string()))
    return candidate;
  if (!fs::is_regular_file(candidate, ec)) return std::nullopt;
  // Follow links: the file itself must still lie inside the root.
  const fs::path real = fs::canonical(candidate, ec);
  if (ec) return std::nullopt;
  auto [rootEnd, realIt] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
  if (rootEnd != root_.end()) return std::nullopt;
  return real;
}

void Resources::missing(std::string_view name) {
  std::string line = "missing ";
  line += name;
  log_.effect("resource", line);
}

PictureRef Resources::picture(std::string_view name) {
  std::string key(name);
  if (auto it = pictures_.find(key); it != pictures_.end()) {
    if (!it->second) missing(name);
    return it->second;
  }
  PictureRef ref;
  for (std::string_view ext : {".png", ".jpg"}) {
    if (auto path = locate(name, ext)) {
      ref = std::make_shared<Picture>(Picture{key, *path});
      break;
    }
  }
  pictures_.emplace(key, ref);
  if (!ref) missing(name);
  return ref;
}

void Resources::overlayClip(std::string_view name, ClipRef clip) {
  if (clip)
    overlays_[std::string(name)] = std::move(clip);
  else
    overlays_.erase(std::string(name));
}

ClipRef Resources::clip(std::string_view name) {
  ClipRef ref = findClip(name);
  if (!ref) missing(name);
  return ref;
}

ClipRef Resources::findClip(std::string_view name) {
  std::string key(name);
  if (!overlays_.empty())
    if (auto o = overlays_.find(key); o != overlays_.end()) return o->second;
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  ClipRef ref;
  for (std::string_view ext : {".ogg", ".wav"}) {
    if (auto path = locate(name, ext)) {
      SoundInfo info;
      if (arrival_ && !arrival_->arrived(path->string()) && arrival_->sound(path->string(), info) &&
          info.rate > 0) {
        arrival_->hurry(path->string());
        ref = std::make_shared<Clip>(
            Clip{key, *path, static_cast<Micros>(info.frames) * kMicrosPerSecond / info.rate,
                 info.rate, info.channels, info.frames});
      } else if (auto c = probeClip(*path)) {
        c->name = key;
        ref = std::make_shared<Clip>(std::move(*c));
      }
      break;
    }
  }
  clips_.emplace(key, ref);
  return ref;
}

// Reads the text at `file` (the bare name, else with ".txt") into the cache under `key`; nothing
// when neither file exists or it cannot be read. Misses are cached too.
TextRef Resources::readText(const std::string& key, std::string_view file) {
  TextRef ref;
  auto path = locate(file, "");
  if (!path) path = locate(file, ".txt");
  if (path) {
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in) ref = std::make_shared<TextAsset>(TextAsset{std::string(file), ss.str()});
  }
  texts_.emplace(key, ref);
  return ref;
}

TextRef Resources::text(std::string_view name) {
  std::string key(name);
  if (auto it = texts_.find(key); it != texts_.end()) {
    if (!it->second) missing(name);
    return it->second;
  }
  TextRef ref = readText(key, name);
  if (!ref) missing(name);
  return ref;
}

TextRef Resources::text(std::string_view name, std::string_view lang) {
  // A language code is a short tag; anything else (a path, a dot) is no language.
  const bool isTag = !lang.empty() && lang.size() <= 8 &&
                     lang.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
  if (!isTag || name.empty()) return text(name);
  std::string variant(name);
  variant += '.';
  variant += lang;
  // Variants share the cache with plain texts; the key keeps them apart from a plain text
  // that happens to be called NAME.LANG.
  std::string key = variant;
  key += '\n';
  auto it = texts_.find(key);
  TextRef ref = it != texts_.end() ? it->second : readText(key, variant);
  return ref ? ref : text(name);
}

std::optional<Clip> probeClip(const fs::path& file) {
  SoundReader f;
  if (!f.open(file)) return std::nullopt;
  const SoundInfo& info = f.info();
  const std::int64_t limit = clipFrameLimit(info.rate);
  std::int64_t frames = info.frames;
  if (info.channels > kMaxChannels) return std::nullopt;
  // A header that claims more than the limit but no more than an hour is believed: the clip is
  // too long, said at once rather than after minutes of it decoded.
  if (frames > limit && frames <= std::int64_t{3600} * info.rate) return std::nullopt;
  if (info.rate > 0 && info.channels > 0 && (frames < 0 || frames > limit)) {
    // The header cannot be believed: count what decodes, up to just past the limit, in blocks
    // of 2048 samples whatever the channels.
    const std::int64_t blockFrames = std::max(1, 2048 / info.channels);
    std::vector<short> block(static_cast<std::size_t>(blockFrames * info.channels));
    frames = 0;
    while (frames <= limit) {
      const std::int64_t got = f.read(block.data(), blockFrames);
      if (got <= 0) break;
      frames += got;
    }
  }
  if (info.rate <= 0 || frames < 0 || frames > limit) return std::nullopt;
  Clip c;
  c.path = file;
  c.sampleRate = info.rate;
  c.channels = info.channels;
  c.frames = frames;
  // In two parts, so that no product of frames and microseconds can overflow.
  const std::int64_t rate = info.rate;
  c.length = frames / rate * kMicrosPerSecond + frames % rate * kMicrosPerSecond / rate;
  return c;
}

}  // namespace eng
