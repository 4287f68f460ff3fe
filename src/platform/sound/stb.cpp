// Ogg Vorbis through stb_vorbis, and WAV (integer PCM of 8, 16, 24 or 32 bits, or 32-bit float)
// read here: what the web build plays, where libsndfile is not available.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/sound_file.h"

namespace eng::stb {

namespace {

enum class Kind { None, Ogg, Wav };

Kind kindOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[12] = {};
  if (!in.read(head, sizeof head)) return Kind::None;
  if (std::memcmp(head, "OggS", 4) == 0) return Kind::Ogg;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return Kind::Wav;
  return Kind::None;
}

std::uint32_t le(const unsigned char* p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// A WAV file's format and where its samples are.
struct Wav {
  int format = 0;  // 1 integer PCM, 3 float
  int channels = 0, rate = 0, bits = 0;
  std::streamoff dataAt = 0;
  std::uint32_t dataBytes = 0;
};

bool readWavHeader(std::ifstream& in, Wav& w) {
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12)) return false;
  bool haveFormat = false;
  for (;;) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return false;
    const std::uint32_t size = le(chunk + 4, 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char f[40] = {};
      const std::uint32_t take = std::min<std::uint32_t>(size, sizeof f);
      if (size < 16 || !in.read(reinterpret_cast<char*>(f), take)) return false;
      w.format = static_cast<int>(le(f, 2));
      w.channels = static_cast<int>(le(f + 2, 2));
      w.rate = static_cast<int>(le(f + 4, 4));
      w.bits = static_cast<int>(le(f + 14, 2));
      if (w.format == 0xFFFE && size >= 26) w.format = static_cast<int>(le(f + 24, 2));
      in.seekg(static_cast<std::streamoff>(size - take + (size & 1)), std::ios::cur);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return false;
      w.dataAt = in.tellg();
      w.dataBytes = size;
      break;
    } else {
      in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
  }
  const bool intPcm =
      w.format == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32);
  const bool floatPcm = w.format == 3 && w.bits == 32;
  return (intPcm || floatPcm) && w.channels > 0 && w.rate > 0;
}

short toShort(const unsigned char* p, const Wav& w) {
  switch (w.bits) {
    case 8:
      return static_cast<short>((static_cast<int>(p[0]) - 128) * 256);
    case 16:
      return static_cast<short>(static_cast<std::int16_t>(le(p, 2)));
    case 24:
      return static_cast<short>(static_cast<std::int32_t>(le(p, 3) << 8) >> 16);
    default:
      if (w.format == 3) {
        float f;
        const std::uint32_t u = le(p, 4);
        std::memcpy(&f, &u, 4);
        return static_cast<short>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
      }
      return static_cast<short>(static_cast<std::int32_t>(le(p, 4)) >> 16);
  }
}

}  // namespace

struct Reader::State {
  stb_vorbis* ogg = nullptr;
  std::ifstream wav;
  Wav w;
  std::int64_t left = 0;  // WAV frames still to read
  std::vector<unsigned char> block;
  ~State() {
    if (ogg) stb_vorbis_close(ogg);
  }
};

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const std::filesystem::path& file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    s_.reset();
    return false;
  };
  s_ = std::make_unique<State>();
  switch (kindOf(file)) {
    case Kind::Ogg: {
      int err = 0;
      s_->ogg = stb_vorbis_open_filename(file.c_str(), &err, nullptr);
      if (!s_->ogg) return fail("not a readable Ogg Vorbis file");
      const stb_vorbis_info vi = stb_vorbis_get_info(s_->ogg);
      const unsigned length = stb_vorbis_stream_length_in_samples(s_->ogg);
      info_ = {static_cast<int>(vi.sample_rate), vi.channels,
               length > 0 ? static_cast<std::int64_t>(length) : -1};
      return true;
    }
    case Kind::Wav: {
      s_->wav.open(file, std::ios::binary);
      if (!s_->wav || !readWavHeader(s_->wav, s_->w))
        return fail("not a WAV file this reader knows");
      const Wav& w = s_->w;
      const auto frameBytes = static_cast<std::uint64_t>(w.channels * (w.bits / 8));
      // A data chunk cut short (a file still being written) holds the samples that are there.
      s_->wav.seekg(0, std::ios::end);
      const auto end = static_cast<std::uint64_t>(s_->wav.tellg());
      const auto at = static_cast<std::uint64_t>(w.dataAt);
      const std::uint64_t bytes = std::min<std::uint64_t>(w.dataBytes, end > at ? end - at : 0);
      s_->left = static_cast<std::int64_t>(bytes / frameBytes);
      s_->wav.clear();
      s_->wav.seekg(w.dataAt);
      info_ = {w.rate, w.channels, s_->left};
      return true;
    }
    case Kind::None:
      break;
  }
  return fail("neither Ogg Vorbis nor WAV");
}

std::int64_t Reader::read(short* out, std::int64_t frames) {
  if (!s_ || frames <= 0) return 0;
  const int ch = std::max(1, info_.channels);
  if (s_->ogg) {
    const std::int64_t most = std::min<std::int64_t>(frames, 1 << 20);
    return std::max(
        0, stb_vorbis_get_samples_short_interleaved(s_->ogg, ch, out, static_cast<int>(most * ch)));
  }
  const std::int64_t n = std::min(frames, s_->left);
  if (n <= 0) return 0;
  const auto bytesPer = static_cast<std::size_t>(s_->w.bits / 8);
  const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(ch);
  if (s_->block.size() < count * bytesPer) s_->block.resize(count * bytesPer);
  if (!s_->wav.read(reinterpret_cast<char*>(s_->block.data()),
                    static_cast<std::streamsize>(count * bytesPer)))
    return 0;
  for (std::size_t i = 0; i < count; ++i) out[i] = toShort(&s_->block[i * bytesPer], s_->w);
  s_->left -= n;
  return n;
}

}  // namespace eng::stb
