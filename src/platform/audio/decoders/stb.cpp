// Ogg Vorbis through stb_vorbis, and WAV (integer PCM of 8, 16, 24 or 32 bits, or 32-bit float)
// read here: what the web build plays, where libsndfile is not available.
//
// stb_vorbis believes what a file says of itself. Before it sees a file, the comment header (the
// vendor's length, the number of comments and each one's length) is checked against the packet
// that holds it; and everything it allocates comes from a budget of its own per file, so that a
// forged codebook or floor cannot ask for more, and what it leaves behind when an open fails is
// let go.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/decoders/stb_memory.h"
#include "platform/audio/sound_file.h"

// stb_vorbis_get_samples_float_interleaved, ending where a page cut its last frame short
// (decoders/stb_vorbis.c).
extern "C" int animals_vorbis_get_samples(stb_vorbis* f, int channels, float* buffer,
                                          int num_floats);

namespace eng::stb {

namespace {

// What stb_vorbis may hold for one file: its set-up tables (a few hundred KiB for the encoders'
// usual codebooks) and the decoding buffers.
constexpr std::size_t kVorbisMemory = 8 << 20;
// The largest Ogg file read (into memory, whole): far beyond a clip of the longest length at the
// highest bit rate.
constexpr std::uintmax_t kMaxOggBytes = 32 << 20;
// The most comments the comment header may list (each costs stb_vorbis an allocation).
constexpr std::uint32_t kMaxComments = 4096;
// The longest codeword a codebook may have (codebookFault).
constexpr std::uint32_t kMaxCodewordBits = 30;

// The blocks stb_vorbis holds for one file, in a ring, each behind a header that says its size
// and pool.
struct Pool;
struct alignas(16) Block {
  Block* prev;
  Block* next;
  Pool* pool;
  std::size_t size;  // asked for
  std::size_t held;  // with the slack after it
};

struct Pool {
  Block ring{&ring, &ring, this, 0, 0};
  std::size_t used = 0;
  // Zeroed bytes after every block. stb_vorbis's residue decoding of a file of several channels
  // may read up to two floats per channel past the end of a codebook's values when a damaged
  // packet ends mid-vector (it works out the last vector's length with a sign wrong); the slack
  // makes that read land in memory of the block, reading zeros.
  std::size_t slack = 0;
  ~Pool() { releaseAll(); }
  void releaseAll() {
    while (ring.next != &ring) {
      Block* b = ring.next;
      unlink(b);
      std::free(b);
    }
  }
  static void unlink(Block* b) {
    b->prev->next = b->next;
    b->next->prev = b->prev;
    b->pool->used -= b->held;
  }
};

thread_local Pool* tPool = nullptr;

// The pool that stb_vorbis allocates from while this lives.
class Using {
 public:
  explicit Using(Pool& p) : was_(tPool) { tPool = &p; }
  ~Using() { tPool = was_; }
  Using(const Using&) = delete;
  Using& operator=(const Using&) = delete;

 private:
  Pool* was_;
};

}  // namespace

}  // namespace eng::stb

extern "C" void* animals_vorbis_malloc(std::size_t size) {
  using namespace eng::stb;
  Pool* p = tPool;
  if (!p || p->slack > kVorbisMemory - p->used || size > kVorbisMemory - p->used - p->slack)
    return nullptr;
  auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + size + p->slack));
  if (!b) return nullptr;
  std::memset(reinterpret_cast<unsigned char*>(b + 1) + size, 0, p->slack);
  b->pool = p;
  b->size = size;
  b->held = size + p->slack;
  b->prev = &p->ring;
  b->next = p->ring.next;
  p->ring.next->prev = b;
  p->ring.next = b;
  p->used += b->held;
  return b + 1;
}

extern "C" void animals_vorbis_free(void* block) {
  using namespace eng::stb;
  if (!block) return;
  Block* b = static_cast<Block*>(block) - 1;
  Pool::unlink(b);
  std::free(b);
}

extern "C" void* animals_vorbis_realloc(void* block, std::size_t size) {
  using namespace eng::stb;
  if (!block) return animals_vorbis_malloc(size);
  const Block* b = static_cast<Block*>(block) - 1;
  void* next = animals_vorbis_malloc(size);
  if (!next) return nullptr;
  std::memcpy(next, block, std::min(size, b->size));
  animals_vorbis_free(block);
  return next;
}

namespace eng::stb {

namespace {

std::uint32_t le(const unsigned char* p, int n);

// The packets of an Ogg stream one after the other, each put together from its pages (a packet
// that runs on to the next page needs a page that says it continues one; one that begins a page
// needs a page that does not).
class OggPackets {
 public:
  OggPackets(const unsigned char* d, std::size_t n) : d_(d), n_(n) {}
  // The next packet, or false when the stream holds no more of it.
  bool next(std::vector<unsigned char>& out) {
    out.clear();
    bool continued = false;
    for (;;) {
      if (seg_ == segments_) {
        if (!page() || ((flags_ & 1) != 0) != continued) return false;
      }
      while (seg_ < segments_) {
        const unsigned len = lacing_[seg_++];
        out.insert(out.end(), body_, body_ + len);
        body_ += len;
        if (len < 255) return true;
      }
      continued = true;
    }
  }
  // Whether the first page held one segment of `size` bytes and nothing more.
  bool firstPageHolds(std::size_t size) const { return firstSegments_ == 1 && firstSize_ == size; }

 private:
  bool page() {
    if (n_ - at_ < 27 || std::memcmp(d_ + at_, "OggS", 4) != 0 || d_[at_ + 4] != 0) return false;
    flags_ = d_[at_ + 5];
    segments_ = d_[at_ + 26];
    if (n_ - at_ - 27 < segments_) return false;
    lacing_ = d_ + at_ + 27;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < segments_; ++i) bytes += lacing_[i];
    if (n_ - at_ - 27 - segments_ < bytes) return false;
    if (at_ == 0) {
      firstSegments_ = segments_;
      firstSize_ = bytes;
    }
    body_ = lacing_ + segments_;
    seg_ = 0;
    at_ += 27 + segments_ + bytes;
    return true;
  }
  const unsigned char* d_;
  std::size_t n_, at_ = 0;
  unsigned flags_ = 0;
  const unsigned char* lacing_ = nullptr;
  const unsigned char* body_ = nullptr;
  std::size_t segments_ = 0, seg_ = 0;
  std::size_t firstSegments_ = 0, firstSize_ = 0;
};

// Bits of a packet, least significant first (as Vorbis packs them).
class Bits {
 public:
  explicit Bits(const std::vector<unsigned char>& p) : p_(p) {}
  // `n` bits (at most 32); false when the packet ends first. Taken a byte's worth at a time: a
  // setup header is some tens of thousands of bits, checked at every open.
  bool take(int n, std::uint32_t& v) {
    if (static_cast<std::uint64_t>(n) > left()) return false;
    v = 0;
    for (int got = 0; got < n;) {
      const int shift = static_cast<int>(at_ & 7);
      const int k = std::min(n - got, 8 - shift);
      v |= static_cast<std::uint32_t>((p_[at_ >> 3] >> shift) & ((1u << k) - 1)) << got;
      got += k;
      at_ += static_cast<std::uint64_t>(k);
    }
    return true;
  }
  bool skip(std::uint64_t n) {
    if (n > left()) return false;
    at_ += n;
    return true;
  }
  std::uint64_t left() const { return static_cast<std::uint64_t>(p_.size()) * 8 - at_; }

 private:
  const std::vector<unsigned char>& p_;
  std::uint64_t at_ = 0;
};

int ilog(std::uint32_t v) {
  int n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// Why the codebooks of a setup header cannot be handed to stb_vorbis (null: they can). Each is
// read as the decoder reads it, and refused where the decoder would compute beyond an int: a
// codeword of more than 30 bits (it masks codewords with 1 << length), a lookup table of one
// value per dimension raised to more than 2^31, or of more values than the header holds bits
// for. (Encoders write codewords of some twenty bits at most.)
const char* codebookFault(const std::vector<unsigned char>& setup) {
  Bits b(setup);
  std::uint32_t v = 0, count = 0;
  if (!b.skip(7 * 8) || !b.take(8, count)) return "a Vorbis setup header cut short";
  for (std::uint32_t book = 0; book <= count; ++book) {
    std::uint32_t sync = 0, dims = 0, entries = 0, ordered = 0;
    if (!b.take(24, sync) || sync != 0x564342 || !b.take(16, dims) || !b.take(24, entries) ||
        !b.take(1, ordered))
      return "a Vorbis codebook cut short";
    if (ordered) {
      std::uint32_t length = 0;
      if (!b.take(5, length)) return "a Vorbis codebook cut short";
      for (std::uint32_t entry = 0; entry < entries; ++length) {
        if (!b.take(ilog(entries - entry), v) || v > entries - entry)
          return "a Vorbis codebook cut short";
        if (length + 1 > kMaxCodewordBits) return "a Vorbis codeword longer than 30 bits";
        entry += v;
      }
    } else {
      std::uint32_t sparse = 0;
      if (!b.take(1, sparse)) return "a Vorbis codebook cut short";
      for (std::uint32_t entry = 0; entry < entries; ++entry) {
        std::uint32_t present = 1;
        if ((sparse && !b.take(1, present)) || (present && !b.take(5, v)))
          return "a Vorbis codebook cut short";
        if (present && v + 1 > kMaxCodewordBits) return "a Vorbis codeword longer than 30 bits";
      }
    }
    std::uint32_t type = 0;
    if (!b.take(4, type) || type > 2) return "a Vorbis codebook of no known lookup type";
    if (type == 0) continue;
    std::uint32_t bits = 0;
    if (!b.skip(64) || !b.take(4, bits) || !b.skip(1)) return "a Vorbis codebook cut short";
    std::uint64_t values = 0;
    if (type == 1) {
      if (dims == 0 || entries == 0) return "a Vorbis codebook with no values";
      // The largest r with r^dims <= entries; (r + 1)^dims must fit in an int.
      std::uint64_t r = 1;
      auto power = [dims](std::uint64_t x) {
        std::uint64_t p = 1;
        for (std::uint32_t i = 0; i < dims && p <= (1u << 31); ++i) p *= x;
        return p;
      };
      while (power(r + 1) <= entries) ++r;
      if (power(r + 1) >= (1u << 31)) return "a Vorbis codebook of too many dimensions";
      values = r;
    } else {
      values = static_cast<std::uint64_t>(entries) * dims;
    }
    if (values > 0x7FFFFFFF || values * (bits + 1) > b.left() || !b.skip(values * (bits + 1)))
      return "a Vorbis codebook cut short";
  }
  return nullptr;
}

// Why the Ogg Vorbis stream in `d` cannot be handed to stb_vorbis (null: it can). The first page
// holds the identification header alone; the comment header's lengths must lie within it, and
// the setup header's codebooks within what stb_vorbis computes safely.
const char* oggHeaderFault(const unsigned char* d, std::size_t n) {
  OggPackets packets(d, n);
  std::vector<unsigned char> packet;
  if (!packets.next(packet) || !packets.firstPageHolds(30))
    return "no Ogg Vorbis identification header";
  if (!packets.next(packet)) return "an Ogg Vorbis comment header cut short";
  std::vector<unsigned char> setup;
  if (!packets.next(setup)) return "an Ogg Vorbis setup header cut short";
  if (setup.size() < 7 || setup[0] != 5 || std::memcmp(setup.data() + 1, "vorbis", 6) != 0)
    return "no Ogg Vorbis setup header";
  if (const char* fault = codebookFault(setup)) return fault;
  const unsigned char* p = packet.data();
  std::size_t left = packet.size();
  auto take = [&](std::uint32_t& v) {
    if (left < 4) return false;
    v = le(p, 4);
    p += 4;
    left -= 4;
    return true;
  };
  if (left < 7 || p[0] != 3 || std::memcmp(p + 1, "vorbis", 6) != 0)
    return "no Ogg Vorbis comment header";
  p += 7;
  left -= 7;
  std::uint32_t vendor = 0, count = 0;
  if (!take(vendor) || vendor > left) return "an Ogg Vorbis vendor longer than its header";
  p += vendor;
  left -= vendor;
  if (!take(count) || count > left / 4 || count > kMaxComments)
    return "more Ogg Vorbis comments than its header holds";
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t len = 0;
    if (!take(len) || len > left) return "an Ogg Vorbis comment longer than its header";
    p += len;
    left -= len;
  }
  return nullptr;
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
  for (int chunks = 0;; ++chunks) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8) || chunks == kMaxWavChunks) return false;
    // No chunk has an id of other than printable letters (the zeros after a recording): the
    // sound was not found before them.
    for (int i = 0; i < 4; ++i)
      if (chunk[i] < 0x20 || chunk[i] > 0x7e) return false;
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
  return (intPcm || floatPcm) && w.channels > 0 && w.channels <= kMaxChannels && w.rate > 0;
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
