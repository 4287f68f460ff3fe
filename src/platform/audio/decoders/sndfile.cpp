#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/sound_file.h"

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

// A file read through one descriptor, a block at a time, forward only: a chunk header that lies
// in the block already read costs no read.
class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(int fd) : fd_(fd) {}
  std::size_t readAt(std::uint64_t at, char* out, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const std::uint64_t want = at + done;
      if (want >= from_ && want < from_ + have_) {
        const std::size_t k = std::min<std::size_t>(n - done, from_ + have_ - want);
        std::memcpy(out + done, block_.data() + (want - from_), k);
        done += k;
        continue;
      }
      const ssize_t got = ::pread(fd_, block_.data(), block_.size(), static_cast<off_t>(want));
      if (got <= 0) break;
      from_ = want;
      have_ = static_cast<std::size_t>(got);
    }
    return done;
  }

 private:
  int fd_;
  std::array<char, 16384> block_{};
  std::uint64_t from_ = 0;
  std::size_t have_ = 0;
};

bool printableId(const char* id) {
  for (int i = 0; i < 4; ++i)
    if (id[i] < 0x20 || id[i] > 0x7e) return false;
  return true;
}

}  // namespace

bool wavChunksFit(ByteSource& in, std::uint64_t size, std::string* why) {
  char head[12];
  if (size < 12 || in.readAt(0, head, sizeof head) != sizeof head ||
      std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return true;
  int chunks = 0;
  for (std::uint64_t at = 12; at + 8 <= size; ++chunks) {
    char chunk[8];
    if (in.readAt(at, chunk, sizeof chunk) != sizeof chunk || !printableId(chunk)) break;
    if (chunks == kMaxWavChunks) {
      if (why) *why = "damaged WAV: more than " + std::to_string(kMaxWavChunks) + " chunks";
      return false;
    }
    const std::uint64_t length = le32(chunk + 4);
    const std::uint64_t end = at + 8 + length;
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (end > size) break;  // what follows cannot be found, and libsndfile stops here too
    } else if (end > size) {
      if (why)
        *why = "damaged WAV: its \"" + std::string(chunk, 4) + "\" chunk claims " +
               std::to_string(length) + " bytes, more than the file holds";
      return false;
    }
    at = end + (length & 1);  // chunks are padded to an even length
  }
  return true;
}

namespace {

bool wavFileChunksFit(const std::filesystem::path& file, std::string* why) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // libsndfile says what is wrong
  struct stat st {};
  bool fits = true;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    FileBytes bytes(fd);
    fits = wavChunksFit(bytes, static_cast<std::uint64_t>(st.st_size), why);
  }
  ::close(fd);
  return fits;
}

}  // namespace

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const std::filesystem::path& file, std::string* why, bool) {
  s_.reset();
  if (!wavFileChunksFit(file, why)) return false;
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
