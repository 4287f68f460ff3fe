#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/sound_file.h"

namespace eng::sndfile {

struct Reader::State {
  SNDFILE* f = nullptr;
  // Floating-point files are read as floats and scaled here: libsndfile would read their -1..1
  // as integers unscaled (silence), or scaled to their loudest sample.
  bool floating = false;
  std::vector<float> block;
  ~State() {
    if (f) sf_close(f);
  }
};

namespace {

std::uint32_t le32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// Whether a WAV file's chunks (other than its sound) lie within the file. libsndfile reads a
// chunk such as LIST for as long as its size says, and one that claims gigabytes of a file of a
// few hundred bytes keeps it busy for minutes; such a file is damaged and refused here instead.
// The sound's own chunk may claim more than the file holds (a recording cut short): libsndfile
// reads what is there. Files that are no RIFF WAVE pass (libsndfile judges them).
bool wavChunksFit(const std::filesystem::path& file, std::string* why) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return true;
  const auto size = static_cast<std::uint64_t>(in.tellg());
  char head[12];
  in.seekg(0);
  if (!in.read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return true;
  for (std::uint64_t at = 12; at + 8 <= size;) {
    char chunk[8];
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(chunk, sizeof chunk)) break;
    const std::uint64_t length = le32(chunk + 4);
    const std::uint64_t end = at + 8 + length;
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (end > size) break;  // what follows cannot be found, and libsndfile stops here too
    } else if (end > size) {
      if (why) {
        std::string id(chunk, 4);
        for (char& ch : id)
          if (ch < 0x20 || ch > 0x7e) ch = '?';
        *why = "damaged WAV: its \"" + id + "\" chunk claims " + std::to_string(length) +
               " bytes, more than the file holds";
      }
      return false;
    }
    at = end + (length & 1);  // chunks are padded to an even length
  }
  return true;
}

}  // namespace

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const std::filesystem::path& file, std::string* why, bool) {
  s_.reset();
  if (!wavChunksFit(file, why)) return false;
  s_ = std::make_unique<State>();
  SF_INFO si{};
  s_->f = sf_open(file.c_str(), SFM_READ, &si);
  if (!s_->f) {
    if (why) *why = sf_strerror(nullptr);
    s_.reset();
    return false;
  }
  info_ = {si.samplerate, si.channels, static_cast<std::int64_t>(si.frames)};
  const int sub = si.format & SF_FORMAT_SUBMASK;
  s_->floating = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
  return true;
}

std::int64_t Reader::read(short* out, std::int64_t frames) {
  if (!s_ || frames <= 0) return 0;
  if (!s_->floating) return std::max<sf_count_t>(0, sf_readf_short(s_->f, out, frames));
  const auto n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(info_.channels);
  if (s_->block.size() < n) s_->block.resize(n);
  const sf_count_t got = std::max<sf_count_t>(0, sf_readf_float(s_->f, s_->block.data(), frames));
  for (std::size_t i = 0; i < static_cast<std::size_t>(got * info_.channels); ++i)
    out[i] = static_cast<short>(std::lround(std::clamp(s_->block[i], -1.0f, 1.0f) * 32767.0f));
  return got;
}

}  // namespace eng::sndfile
