// What the web's reader checks of an Ogg Vorbis file before stb_vorbis, which believes what a file
// says of itself, reads it: the packets put together from the stream's pages, and the header
// packets' lengths and codebooks held to what stb_vorbis computes safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace eng::stb {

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

// Why the Ogg Vorbis stream in `d` cannot be handed to stb_vorbis (null: it can). The first page
// holds the identification header alone; the comment header's lengths must lie within it, and
// the setup header's codebooks within what stb_vorbis computes safely.
const char* oggHeaderFault(const unsigned char* d, std::size_t n);

}  // namespace eng::stb
