// Resources under one asset root, looked up by name.
//
// - Picture NAME is the file NAME.png, else NAME.jpg (the web's photographs); clip NAME is
//   NAME.ogg, else NAME.wav; text NAME is the file NAME if it exists, else NAME.txt. Names are
//   UTF-8 and may contain spaces.
// - A text asked for in a language LANG is its language variant NAME.LANG (else NAME.LANG.txt)
//   when the pack has one, else the text NAME itself.
// - A name that would leave the asset root (absolute, with "..", or through a link that points
//   outside) is treated as missing.
// - A missing resource yields nothing and is reported once per request as
//   "resource missing NAME" on the effect log.
// - Results are cached: a name is looked up and decoded once.
// - A clip name may be overlaid with another clip (overlayClip): asking for the name then gives
//   that clip, until the overlay is taken away.
// - A clip's format and length come from what the pack says of it, so that its file is opened
//   only to be played: a pack still arriving says it in its index; a cooked pack in its record
//   (kClipRecord in the root: for each clip file its rate, channels, frames and size in bytes,
//   taken only for a file of that size). A clip neither lists is read (probeClip).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/effect_log.h"
#include "platform/engine/types.h"
#include "platform/storage/arrival.h"

namespace eng {

// A picture: its resource name and file. Front ends decode the file into a texture on demand.
struct Picture {
  std::string name;
  std::filesystem::path path;
};
using PictureRef = std::shared_ptr<const Picture>;

// The pack's record of its clips, in the asset root (written by the cook).
inline constexpr const char* kClipRecord = "clips.json";

// An audio clip: its resource name, file and length (from the pack, else read from the file).
struct Clip {
  std::string name;
  std::filesystem::path path;
  Micros length = 0;
  int sampleRate = 0;
  int channels = 0;
  std::int64_t frames = -1;  // the length in frames (-1: not known)
};
using ClipRef = std::shared_ptr<const Clip>;

// A text resource's content.
struct TextAsset {
  std::string name;
  std::string text;
};
using TextRef = std::shared_ptr<const TextAsset>;

class Resources {
 public:
  Resources(std::filesystem::path root, EffectLog& log);

  PictureRef picture(std::string_view name);
  ClipRef clip(std::string_view name);
  // Serves the clip `name` with `clip` in place of the pack's (a family's own recording of a
  // name voice); a null `clip` brings the pack's back.
  void overlayClip(std::string_view name, ClipRef clip);
  // As clip(), for a clip a pack may leave out: a missing one is not reported.
  ClipRef findClip(std::string_view name);
  TextRef text(std::string_view name);
  // The variant of text `name` for the game language `lang` ("ru", "en", ...), falling back to
  // the text itself; an empty `lang` asks for the text itself.
  TextRef text(std::string_view name, std::string_view lang);

  // The file for `name` + `suffix` inside the root, or nothing when it does not exist there or
  // the name would leave the root.
  std::optional<std::filesystem::path> locate(std::string_view name, std::string_view suffix) const;
  const std::filesystem::path& root() const { return root_; }
  // A pack still arriving: its listed files are found before they are here (clips timed by the
  // index), and asking for one hurries it.
  void setArrival(PackArrival* arrival) { arrival_ = arrival; }
  PackArrival* arrival() const { return arrival_; }

 private:
  void missing(std::string_view name);
  TextRef readText(const std::string& key, std::string_view file);
  // What the pack says of the clip file `rel` (`path` in the root): false when it says nothing
  // usable.
  bool packSays(const std::string& rel, const std::filesystem::path& path, SoundInfo& info);
  void readRecord();

  struct Recorded {
    SoundInfo info;
    std::uintmax_t bytes = 0;
  };

  std::filesystem::path root_;  // canonical
  EffectLog& log_;
  PackArrival* arrival_ = nullptr;
  std::unordered_map<std::string, PictureRef> pictures_;
  std::unordered_map<std::string, ClipRef> clips_;
  std::unordered_map<std::string, ClipRef> overlays_;
  std::unordered_map<std::string, TextRef> texts_;
  std::unordered_map<std::string, Recorded> record_;  // by path in the root ("Music/cat1.ogg")
  bool recordRead_ = false;
};

// How long a clip may be: three minutes, and no more frames than three minutes at 48 kHz (so
// that a high rate cannot make a clip's samples larger). Longer clips are not played.
constexpr std::int64_t kMaxClipSeconds = 180;
constexpr std::int64_t kMaxClipFrames = kMaxClipSeconds * 48000;
constexpr std::int64_t clipFrameLimit(int sampleRate) {
  return sampleRate <= 0 ? 0 : std::min(kMaxClipFrames, kMaxClipSeconds * sampleRate);
}

// A clip of `frames` frames at `rate`; nothing when it is no clip that can be played (no rate, no
// channels or more than kMaxChannels, a negative length or one over the limit).
std::optional<Clip> clipOf(const std::filesystem::path& file, const SoundInfo& info);

// Reads the length and format of an Ogg Vorbis or WAV file; nothing if it cannot be read or is
// longer than the limit. Nothing is decoded, so that any file is read in a bounded time: an Ogg
// Vorbis file is timed by its pages (oggPagesLength), whatever its last page claims; a WAV by its
// data chunk as far as the file holds it; any other format libsndfile reads by its header's count.
std::optional<Clip> probeClip(const std::filesystem::path& file);

// The length of an Ogg Vorbis file from its pages, read without decoding: the granule position of
// the last page whose position is believable: on a page where a packet of sound ends, not less
// than the one before it (the stream's last page may go back: readers cut the sound off there),
// and no more than the packets of the stream so far could reach (each at most half of the long
// block the identification header gives). -1 when no page says; kNotVorbis when the file is no
// Ogg Vorbis stream.
inline constexpr std::int64_t kNotVorbis = -2;
std::int64_t oggPagesLength(const std::filesystem::path& file);

}  // namespace eng
