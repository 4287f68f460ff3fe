// Ogg Vorbis through stb_vorbis, and WAV (integer PCM of 8, 16, 24 or 32 bits, or 32-bit float)
// read here (wav.h): what the web build plays, where libsndfile is not available.
//
// stb_vorbis believes what a file says of itself. Before it sees a file, its header packets are
// checked (ogg_check.h: the comment header's lengths against the packet that holds it, the
// codebooks against what stb_vorbis computes safely); and everything it allocates comes from a
// budget of its own per file (stb_pool.h), so that a forged codebook or floor cannot ask for
// more, and what it leaves behind when an open fails is let go.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "platform/audio/decoders/ogg_check.h"
#include "platform/audio/decoders/stb_pool.h"
#include "platform/audio/decoders/wav.h"
#include "platform/audio/sound_file.h"

// stb_vorbis_get_samples_float_interleaved, ending where a page cut its last frame short
// (decoders/stb_vorbis.c).
extern "C" int animals_vorbis_get_samples(stb_vorbis* f, int channels, float* buffer,
                                          int num_floats);

namespace eng::stb {

namespace {

// The largest Ogg file read (into memory, whole): far beyond a clip of the longest length at the
// highest bit rate.
constexpr std::uintmax_t kMaxOggBytes = 32 << 20;

}  // namespace

struct Reader::State {
  Pool pool;                         // what stb_vorbis holds (declared first: let go last)
  std::vector<unsigned char> bytes;  // the Ogg file, which stb_vorbis reads in place
  stb_vorbis* ogg = nullptr;
  std::ifstream wav;
  Wav w;
  std::int64_t left = 0;  // WAV frames still to read
  std::vector<unsigned char> block;
  std::vector<float> samples;  // what stb_vorbis decoded, before it is made 16-bit
  ~State() {
    if (ogg) {
      Using u(pool);
      stb_vorbis_close(ogg);
    }
  }
};

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const std::filesystem::path& file, std::string* why, bool findLength) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    s_.reset();
    return false;
  };
  s_ = std::make_unique<State>();
  switch (soundKindOf(file)) {
    case SoundKind::Ogg: {
      std::error_code ec;
      const std::uintmax_t size = std::filesystem::file_size(file, ec);
      if (ec || size > kMaxOggBytes) return fail("an Ogg file larger than 32 MB");
      std::ifstream in(file, std::ios::binary);
      s_->bytes.resize(static_cast<std::size_t>(size));
      if (!in.read(reinterpret_cast<char*>(s_->bytes.data()), static_cast<std::streamsize>(size)))
        return fail("not a readable Ogg Vorbis file");
      if (const char* fault = oggHeaderFault(s_->bytes.data(), s_->bytes.size()))
        return fail(fault);
      int err = 0;
      {  // the channels, from the identification header (checked above)
        OggPackets packets(s_->bytes.data(), s_->bytes.size());
        std::vector<unsigned char> id;
        if (packets.next(id) && id.size() > 11) s_->pool.slack = 2 * sizeof(float) * id[11];
      }
      Using u(s_->pool);
      s_->ogg = stb_vorbis_open_memory(s_->bytes.data(), static_cast<int>(s_->bytes.size()), &err,
                                       nullptr);
      if (!s_->ogg) return fail("not a readable Ogg Vorbis file");
      const stb_vorbis_info vi = stb_vorbis_get_info(s_->ogg);
      const unsigned length = findLength ? stb_vorbis_stream_length_in_samples(s_->ogg) : 0;
      info_ = {static_cast<int>(vi.sample_rate), vi.channels,
               length > 0 ? static_cast<std::int64_t>(length) : -1};
      return true;
    }
    case SoundKind::Wav: {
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
    case SoundKind::None:
      break;
  }
  return fail("neither Ogg Vorbis nor WAV");
}

std::int64_t Reader::read(short* out, std::int64_t frames) {
  if (!s_ || frames <= 0) return 0;
  const int ch = std::max(1, info_.channels);
  if (s_->ogg) {
    // Decoded as floats and made 16-bit here: a damaged file decodes to any value, including
    // ones beyond what stb_vorbis's own conversion can hold.
    const std::int64_t most = std::min<std::int64_t>(frames, 4096);
    const std::size_t count = static_cast<std::size_t>(most) * static_cast<std::size_t>(ch);
    if (s_->samples.size() < count) s_->samples.resize(count);
    Using u(s_->pool);
    const int got = std::max(
        0, animals_vorbis_get_samples(s_->ogg, ch, s_->samples.data(), static_cast<int>(count)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(got) * static_cast<std::size_t>(ch); ++i) {
      const float f = s_->samples[i];
      out[i] = std::isfinite(f)
                   ? static_cast<short>(std::lrint(std::clamp(f * 32768.0f, -32768.0f, 32767.0f)))
                   : 0;
    }
    return got;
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
