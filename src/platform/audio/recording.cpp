#include "platform/audio/recording.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace eng::recording {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSilentDb = -45.0;      // a take whose loudest 10 ms stay under this is silence
constexpr double kBelowLoudest = 30.0;   // silence lies this far under the loudest 10 ms ...
constexpr double kNoiseFloorDb = -55.0;  // ... or under this, whichever is higher
constexpr double kLeadSeconds = 0.08;    // kept before the first sound
constexpr double kTailSeconds = 0.15;    // and after the last (a word's fading end)
constexpr double kFadeSeconds = 0.01;
constexpr double kHighPassHz = 50;         // under the lowest voice (about 80 Hz): the offset goes
constexpr double kMinSoundSeconds = 0.04;  // sound shorter than this alone is a click, no voice
constexpr double kBridgeSeconds = 0.05;    // gaps shorter than this join the sounds around them
constexpr double kMaxGainDb = 40.0;        // a whisper is raised at most this much
// The limiter's ceiling, a little under the promise, so that rounding to 16 bits stays under it.
constexpr double kLimiterCeilingDb = kPeakCeilingDb - 0.05;

struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// BS.1770's K-weighting for `rate`: the head's high shelf, then the RLB high-pass (at 48 kHz
// exactly the standard's coefficients).
std::vector<double> kWeighted(const std::vector<float>& x, int rate) {
  const double fs = rate;
  double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
  double k = std::tan(kPi * f0 / fs);
  const double vh = std::pow(10.0, g / 20.0), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
               (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
               (1.0 - k / q + k * k) / a0};
  f0 = 38.13547087602444;
  q = 0.5003270373238773;
  k = std::tan(kPi * f0 / fs);
  a0 = 1.0 + k / q + k * k;
  Biquad rlb{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = rlb.run(shelf.run(x[i]));
  return y;
}

double dB(double power) {
  return power > 0 ? 10.0 * std::log10(power) : -std::numeric_limits<double>::infinity();
}

// The look-ahead limiter: the gain at each sample is the least that any sample within 10 ms
// needs to stay under `ceiling` (linear), smoothed by a 10 ms moving average, and never more
// than the sample itself allows, so that no peak gets through.
void limit(std::vector<float>& x, double ceiling, int rate) {
  const std::size_t n = x.size();
  std::vector<double> need(n);
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = std::fabs(static_cast<double>(x[i]));
    need[i] = a > ceiling ? ceiling / a : 1.0;
    any |= need[i] < 1.0;
  }
  if (!any) return;
  const auto r = static_cast<std::ptrdiff_t>(std::max(1, rate / 100));
  const auto len = static_cast<std::ptrdiff_t>(n);
  auto needAt = [&](std::ptrdiff_t i) {
    return i < 0 || i >= len ? 1.0 : need[static_cast<std::size_t>(i)];
  };
  // The least need within r of each sample (a sliding minimum over a window of 2r + 1).
  std::vector<double> held(n);
  std::deque<std::ptrdiff_t> window;
  for (std::ptrdiff_t i = -r; i < len + r; ++i) {
    while (!window.empty() && needAt(window.back()) >= needAt(i)) window.pop_back();
    window.push_back(i);
    const std::ptrdiff_t centre = i - r;
    if (window.front() < centre - r) window.pop_front();
    if (centre >= 0 && centre < len)
      held[static_cast<std::size_t>(centre)] = needAt(window.front());
  }
  // Its moving average over 2r + 1, the ends held at their last value.
  std::vector<double> sum(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + held[i];
  auto heldSum = [&](std::ptrdiff_t from, std::ptrdiff_t to) {  // [from, to)
    double s = 0;
    if (from < 0) s += static_cast<double>(-from) * held.front(), from = 0;
    if (to > len) s += static_cast<double>(to - len) * held.back(), to = len;
    return s + sum[static_cast<std::size_t>(to)] - sum[static_cast<std::size_t>(from)];
  };
  for (std::ptrdiff_t i = 0; i < len; ++i) {
    const double gain = heldSum(i - r, i + r + 1) / static_cast<double>(2 * r + 1);
    const auto u = static_cast<std::size_t>(i);
    x[u] = static_cast<float>(static_cast<double>(x[u]) * std::min(gain, need[u]));
  }
}

}  // namespace

Span voiced(const std::vector<float>& x, int rate) {
  if (x.empty() || rate <= 0) return {};
  const std::size_t w = static_cast<std::size_t>(std::max(1, rate / 100));
  const std::size_t windows = (x.size() + w - 1) / w;
  std::vector<double> level(windows);
  for (std::size_t k = 0; k < windows; ++k) {
    const std::size_t a = k * w, b = std::min(x.size(), a + w);
    double s = 0;
    for (std::size_t i = a; i < b; ++i) s += static_cast<double>(x[i]) * static_cast<double>(x[i]);
    level[k] = dB(s / static_cast<double>(b - a));
  }
  // Sound is what rises above the silence for long enough: a click alone (an offset that
  // stepped, a knock) is left out, and the silence is then judged again without it.
  const auto minRun = static_cast<std::size_t>(std::ceil(kMinSoundSeconds * rate / w));
  const auto bridge = static_cast<std::size_t>(kBridgeSeconds * rate / w);
  const double silent = -std::numeric_limits<double>::infinity();
  std::size_t first = windows, last = 0;
  for (bool dropped = true; dropped;) {
    dropped = false;
    double loudest = silent;
    for (double l : level) loudest = std::max(loudest, l);
    if (!(loudest >= kSilentDb)) return {};
    const double threshold = std::max(loudest - kBelowLoudest, kNoiseFloorDb);
    first = windows;
    last = 0;
    for (std::size_t k = 0; k < windows;) {
      if (level[k] < threshold) {
        ++k;
        continue;
      }
      std::size_t end = k + 1;  // one past the run's last loud window, gaps under `bridge` joined
      for (std::size_t j = end; j < windows && j <= end + bridge; ++j)
        if (level[j] >= threshold) end = j + 1;
      if (end - k < minRun) {
        for (std::size_t j = k; j < end; ++j) level[j] = silent;
        dropped = true;
      } else {
        first = std::min(first, k);
        last = end;
      }
      k = end;
    }
  }
  if (first >= last) return {};
  const auto lead = static_cast<std::size_t>(kLeadSeconds * rate);
  const auto tail = static_cast<std::size_t>(kTailSeconds * rate);
  Span s;
  s.first = first * w > lead ? first * w - lead : 0;
  s.last = std::min(x.size(), last * w + tail);
  return s;
}

void removeOffset(std::vector<float>& x, int rate) {
  if (x.empty() || rate <= 0) return;
  // A second-order Butterworth high-pass, as if the take had held its first sample for ever
  // before it began (so that an offset from the start is no step).
  const double k = std::tan(kPi * std::min(kHighPassHz, 0.4 * rate) / rate);
  const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
  Biquad hp{norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm,
            (1.0 - std::sqrt(2.0) * k + k * k) * norm};
  hp.x1 = hp.x2 = static_cast<double>(x.front());
  for (float& v : x) v = static_cast<float>(hp.run(static_cast<double>(v)));
}

double loudness(const std::vector<float>& x, int rate) {
  const double silent = -std::numeric_limits<double>::infinity();
  if (x.empty() || rate <= 0) return silent;
  std::vector<double> y = kWeighted(x, rate);
  const auto block = static_cast<std::size_t>(0.4 * rate);
  const std::size_t step = std::max<std::size_t>(1, block / 4);
  if (y.size() < block) y.resize(block, 0.0);
  std::vector<double> sum(y.size() + 1, 0.0);
  for (std::size_t i = 0; i < y.size(); ++i) sum[i + 1] = sum[i] + y[i] * y[i];
  std::vector<double> blocks;
  const double absolute = std::pow(10.0, (-70.0 + 0.691) / 10.0);
  for (std::size_t s = 0; s + block <= y.size(); s += step) {
    const double ms = (sum[s + block] - sum[s]) / static_cast<double>(block);
    if (ms > absolute) blocks.push_back(ms);
  }
  if (blocks.empty()) return silent;
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double m : v) s += m;
    return s / static_cast<double>(v.size());
  };
  const double relative = std::pow(10.0, (dB(mean(blocks)) - 10.0) / 10.0);
  std::vector<double> kept;
  for (double m : blocks)
    if (m > relative) kept.push_back(m);
  return -0.691 + dB(mean(kept.empty() ? blocks : kept));
}

double peakDb(const std::vector<float>& x) {
  double peak = 0;
  for (float v : x) peak = std::max(peak, std::fabs(static_cast<double>(v)));
  return peak > 0 ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

bool matchLoudness(std::vector<float>& x, int rate) {
  const double level = loudness(x, rate);
  if (!std::isfinite(level)) return false;
  const double ceiling = std::pow(10.0, kLimiterCeilingDb / 20.0);
  double gain = kTargetLufs - level;
  std::vector<float> y;
  for (int round = 0; round < 8; ++round) {
    gain = std::min(gain, kMaxGainDb);
    const auto g = static_cast<float>(std::pow(10.0, gain / 20.0));
    y = x;
    for (float& v : y) v *= g;
    limit(y, ceiling, rate);
    const double got = loudness(y, rate);
    if (!std::isfinite(got) || std::fabs(got - kTargetLufs) <= 0.1) break;
    gain += kTargetLufs - got;
  }
  x = std::move(y);
  return true;
}

bool prepare(std::vector<float>& x, int rate) {
  if (x.empty() || rate <= 0) return false;
  std::vector<float> y = x;
  removeOffset(y, rate);
  const Span s = voiced(y, rate);
  if (s.empty()) return false;
  y.assign(y.begin() + static_cast<std::ptrdiff_t>(s.first),
           y.begin() + static_cast<std::ptrdiff_t>(s.last));
  const std::size_t fade = std::min(y.size() / 2, static_cast<std::size_t>(kFadeSeconds * rate));
  for (std::size_t i = 0; i < fade; ++i) {
    const auto g = static_cast<float>(static_cast<double>(i) / static_cast<double>(fade));
    y[i] *= g;
    y[y.size() - 1 - i] *= g;
  }
  if (!matchLoudness(y, rate)) return false;
  x = std::move(y);
  return true;
}

std::string wavFile(const std::vector<float>& x, int rate) {
  std::string out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&](std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
  };
  const auto data = static_cast<std::uint32_t>(x.size() * 2);
  out.reserve(44 + data);
  out += "RIFF";
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(data);
  for (float v : x) {
    const double s = std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0;
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s))));
  }
  return out;
}

}  // namespace eng::recording
