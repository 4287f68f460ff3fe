#include "platform/audio/decoders/ogg_check.h"

#include <algorithm>

#include "platform/audio/decoders/bytes.h"

namespace eng::stb {

namespace {

// The most comments the comment header may list (each costs stb_vorbis an allocation).
constexpr std::uint32_t kMaxComments = 4096;
// The longest codeword a codebook may have (codebookFault).
constexpr std::uint32_t kMaxCodewordBits = 30;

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

}  // namespace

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

}  // namespace eng::stb
