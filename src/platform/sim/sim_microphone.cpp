#include "platform/sim/sim_microphone.h"

#include <algorithm>

#include "platform/audio/sound_file.h"

namespace eng::sim {

bool SimMicrophone::load(const std::filesystem::path& file, std::string& error) {
  SoundReader r;
  std::string why;
  if (!r.open(file, &why) || r.info().rate <= 0 || r.info().channels <= 0) {
    error = "cannot read the microphone's sound " + file.string() + (why.empty() ? "" : ": " + why);
    return false;
  }
  const int channels = r.info().channels;
  const std::int64_t limit = static_cast<std::int64_t>(r.info().rate) * 600;
  std::vector<short> block(static_cast<std::size_t>(1024 * channels));
  heard_.clear();
  std::int64_t got = 0;
  // The limit is checked between blocks, so up to 1023 samples beyond it may be kept.
  while (static_cast<std::int64_t>(heard_.size()) < limit && (got = r.read(block.data(), 1024)) > 0)
    for (std::int64_t f = 0; f < got; ++f) {
      float sum = 0;
      for (int c = 0; c < channels; ++c)
        sum += static_cast<float>(block[static_cast<std::size_t>(f * channels + c)]);
      heard_.push_back(sum / static_cast<float>(channels) / 32768.0f);
    }
  rate_ = r.info().rate;
  loaded_ = true;
  return true;
}

Microphone::Opened SimMicrophone::open(int) {
  if (!loaded_) return Opened::NoDevice;
  if (!open_) log_.effect("mic", "open");
  open_ = true;
  // Opening again while open restarts the sound without another log entry.
  openedAt_ = clock_.now();
  delivered_ = 0;
  return Opened::Yes;
}

void SimMicrophone::close() {
  if (!open_) return;
  open_ = false;
  log_.effect("mic", "close");
}

std::size_t SimMicrophone::read(float* out, std::size_t max) {
  if (!open_) return 0;
  // Counted from the opening, so rounding does not build up over calls: at 48000 Hz, 10 ms gives
  // 480 due, and with 200 delivered 280 remain.
  const auto due =
      static_cast<std::uint64_t>((clock_.now() - openedAt_) * rate_ / kMicrosPerSecond);
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(due - std::min(due, delivered_), max));
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t at = delivered_ + i;
    out[i] = at < heard_.size() ? heard_[static_cast<std::size_t>(at)] : 0.0f;
  }
  delivered_ += n;
  return n;
}

}  // namespace eng::sim
