#include "platform/storage/resources.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/sound_file.h"
#include "platform/storage/json.h"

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
      std::string rel = key;
      rel += ext;
      SoundInfo info;
      std::optional<Clip> c;
      if (packSays(rel, *path, info)) c = clipOf(*path, info);
      if (arrival_ && !arrival_->arrived(path->string())) {
        if (c) arrival_->hurry(path->string());
      } else if (!c) {
        c = probeClip(*path);
      }
      if (c) {
        c->name = key;
        ref = std::make_shared<Clip>(std::move(*c));
      }
      break;
    }
  }
  clips_.emplace(key, ref);
  return ref;
}

void Resources::readRecord() {
  recordRead_ = true;
  const fs::path file = root_ / kClipRecord;
  std::error_code ec;
  if (!fs::exists(file, ec)) return;  // a pack without one: every clip is read
  std::string error;
  const auto doc = JsonDoc::parseFile(file, error);
  const JsonNode clips = doc ? doc->root().member("clips") : JsonNode();
  if (!clips.isObject()) {
    log_.effect("log",
                (doc ? file.string() + ": no \"clips\"" : error) + "; clips are read instead");
    return;
  }
  for (const std::string& rel : clips.keys()) {
    const JsonNode e = clips.member(rel);
    const auto rate = e.member("rate").integer(), channels = e.member("channels").integer(),
               frames = e.member("frames").integer(), bytes = e.member("bytes").integer();
    // An entry that is not whole, or out of range, is left out: that clip is read.
    if (!rate || !channels || !frames || !bytes || *rate <= 0 || *rate > 1'000'000 ||
        *channels <= 0 || *channels > kMaxChannels || *frames < 0 || *bytes < 0)
      continue;
    Recorded r;
    r.info = {static_cast<int>(*rate), static_cast<int>(*channels), *frames};
    r.bytes = static_cast<std::uintmax_t>(*bytes);
    record_.emplace(rel, r);
  }
}

bool Resources::packSays(const std::string& rel, const fs::path& path, SoundInfo& info) {
  if (arrival_ && arrival_->sound(path.string(), info)) return true;
  if (!recordRead_) readRecord();
  auto it = record_.find(rel);
  if (it == record_.end()) return false;
  // A file of another size is not the one the record describes (changed since it was cooked).
  std::error_code ec;
  const std::uintmax_t bytes = fs::file_size(path, ec);
  if (ec || bytes != it->second.bytes) return false;
  info = it->second.info;
  return true;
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

std::optional<Clip> clipOf(const fs::path& file, const SoundInfo& info) {
  if (info.rate <= 0 || info.channels <= 0 || info.channels > kMaxChannels || info.frames < 0 ||
      info.frames > clipFrameLimit(info.rate))
    return std::nullopt;
  Clip c;
  c.path = file;
  c.sampleRate = info.rate;
  c.channels = info.channels;
  c.frames = info.frames;
  // In two parts, so that no product of frames and microseconds can overflow.
  const std::int64_t rate = info.rate;
  c.length = info.frames / rate * kMicrosPerSecond + info.frames % rate * kMicrosPerSecond / rate;
  return c;
}

namespace {

std::uint64_t le(const unsigned char* p, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

std::int64_t oggPagesLength(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[27];
  unsigned char lacing[255];
  std::uint64_t serial = 0;
  std::int64_t halfBlock = 0;  // the most frames one packet can add
  std::int64_t packets = 0;    // packets of the stream that ended so far, its headers included
  std::int64_t length = -1;
  for (bool first = true; in.read(reinterpret_cast<char*>(head), sizeof head); first = false) {
    if (std::memcmp(head, "OggS", 4) != 0 || head[4] != 0) break;
    const unsigned segments = head[26];
    if (!in.read(reinterpret_cast<char*>(lacing), segments)) break;
    std::streamsize body = 0;
    std::int64_t ended = 0;
    for (unsigned i = 0; i < segments; ++i) {
      body += lacing[i];
      ended += lacing[i] < 255;
    }
    if (first) {
      // The identification header, alone on the first page: its blocks' sizes bound the rest.
      unsigned char id[30];
      if (body < 30 || !in.read(reinterpret_cast<char*>(id), sizeof id) ||
          std::memcmp(id, "\x01vorbis", 7) != 0)
        return kNotVorbis;
      const int longBits = id[28] >> 4;
      if (longBits < 6 || longBits > 13) return kNotVorbis;
      halfBlock = std::int64_t{1} << (longBits - 1);
      serial = le(head + 14, 4);
      body -= 30;
    }
    in.ignore(body);
    if (in.gcount() != body) break;            // a page cut short holds no packet a reader decodes
    if (le(head + 14, 4) != serial) continue;  // another stream's page
    packets += ended;
    const auto granule = static_cast<std::int64_t>(le(head + 6, 8));
    // Only a page where sound ends says a length (the headers' pages say 0 whatever follows).
    // The stream's last page may go back: readers cut the sound off there.
    const bool last = (head[5] & 4) != 0;
    const std::int64_t most = (packets - 3) * halfBlock;
    if (packets > 3 && granule >= 0 && (granule >= length || last) && granule <= most)
      length = granule;
    if (last) break;
  }
  return length;
}

std::optional<Clip> probeClip(const fs::path& file) {
  const SoundKind kind = soundKindOf(file);
  SoundReader f;
  // Opened to learn its format, and that it can be read: an Ogg's length is not looked for.
  if (!f.open(file, nullptr, kind != SoundKind::Ogg)) return std::nullopt;
  SoundInfo info = f.info();
  if (info.rate <= 0 || info.channels <= 0 || info.channels > kMaxChannels) return std::nullopt;
  // An Ogg's header count is its last page's granule position, which a damaged file may set
  // to anything (or leave out): its pages say what it holds.
  if (kind == SoundKind::Ogg) {
    const std::int64_t pages = oggPagesLength(file);
    if (pages != kNotVorbis) {
      info.frames = pages;
      return clipOf(file, info);
    }
  }
  // A WAV's count is the data its file holds, so one over the limit is too long; any other
  // format (another codec in Ogg too) must say its length within the limit (it could only be
  // counted by decoding it).
  if (info.frames >= 0) return clipOf(file, info);
  return std::nullopt;
}

}  // namespace eng
