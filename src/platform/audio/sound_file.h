// Reading sound files (Ogg Vorbis and WAV) block by block as interleaved 16-bit samples. The
// desktop reads them with libsndfile; the web build, which has no libsndfile, with stb_vorbis and
// a WAV reader of our own (decoders/stb.cpp, decoders/wav.cpp). Both give the same lengths, so the
// game times its clips the same everywhere; tests hold them against each other.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace eng {

// The most channels a sound may have: libsndfile's own limit, which the web's reader keeps too.
// (The mixer plays the first two.)
inline constexpr int kMaxChannels = 1024;
// The most chunks of a WAV file either reader walks: a WAV holds a handful; more is damage.
inline constexpr int kMaxWavChunks = 256;

// What a sound file is, by its first bytes: an Ogg stream, a RIFF WAVE file, or neither.
enum class SoundKind { None, Ogg, Wav };
inline SoundKind soundKindOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[12] = {};
  if (!in.read(head, sizeof head)) return SoundKind::None;
  if (std::memcmp(head, "OggS", 4) == 0) return SoundKind::Ogg;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    return SoundKind::Wav;
  return SoundKind::None;
}

struct SoundInfo {
  int rate = 0;
  int channels = 0;
  std::int64_t frames = 0;  // what the header says (negative: it does not say)
};

namespace sndfile {
// Where a WAV file's bytes come from for the chunk check: reads up to `n` bytes at offset `at`
// into `out` and says how many it read (fewer at the file's end).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t readAt(std::uint64_t at, char* out, std::size_t n) = 0;
};

// Whether the chunks of a RIFF WAVE file of `size` bytes (other than its sound) lie within it.
// libsndfile reads a chunk such as LIST for as long as its size says, so a file whose chunk
// claims more than the file holds, or that holds more than kMaxWavChunks chunks, is refused
// (`why` says why). The sound's own chunk may claim more (a recording cut short). The walk
// stops at the first chunk that cannot be one (an id that is not four printable letters, such
// as the zeros after a recording, where libsndfile stops too) and reads each byte of the file at
// most once, in blocks. Files that are no RIFF WAVE pass (libsndfile judges them).
bool wavChunksFit(ByteSource& in, std::uint64_t size, std::string* why);

// libsndfile: the desktop's.
class Reader {
 public:
  Reader();
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  // False: the file is missing or not a sound this reader knows (`why` says what went wrong).
  // Without `findLength`, a length the header does not give is not looked for (the caller knows
  // it): info().frames is then -1 for an Ogg file.
  bool open(const std::filesystem::path& file, std::string* why = nullptr, bool findLength = true);
  const SoundInfo& info() const { return info_; }
  // Up to `frames` frames into `out`; 0 at the end (or where the file is damaged).
  std::int64_t read(short* out, std::int64_t frames);

 private:
  struct State;
  std::unique_ptr<State> s_;
  SoundInfo info_;
};
}  // namespace sndfile

namespace stb {
// stb_vorbis and our WAV reader: the web build's.
class Reader {
 public:
  Reader();
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  // False: the file is missing or not a sound this reader knows (`why` says what went wrong).
  // Without `findLength`, a length the header does not give is not looked for (the caller knows
  // it): info().frames is then -1 for an Ogg file.
  bool open(const std::filesystem::path& file, std::string* why = nullptr, bool findLength = true);
  const SoundInfo& info() const { return info_; }
  // Up to `frames` frames into `out`; 0 at the end (or where the file is damaged).
  std::int64_t read(short* out, std::int64_t frames);

 private:
  struct State;
  std::unique_ptr<State> s_;
  SoundInfo info_;
};
}  // namespace stb

// The reader this build uses.
#ifdef ANIMALS_SOUND_STB
using SoundReader = stb::Reader;
#else
using SoundReader = sndfile::Reader;
#endif

}  // namespace eng
