#include <sndfile.h>

#include <algorithm>
#include <cmath>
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

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const std::filesystem::path& file, std::string* why, bool) {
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
