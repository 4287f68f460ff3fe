// The mixer's tests' rig (tests/platform/sdl/mixer_*_test.cpp): sound files written with
// libsndfile (tones, noise as Ogg, files whose headers lie) and a mixer driven beside a simulated
// audio source, rendering as the audio thread would. Only the SDL backend's tests link the mixer.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/engine/effect_log.h"
#include "platform/sdl/mixer.h"
#include "platform/storage/resources.h"
#include "support/fixture.h"

namespace support {

namespace fs = std::filesystem;

// Whether the rig is rendering (as the audio thread would), and the allocations and frees made
// meanwhile, counted by a test that replaces operator new and delete.
inline std::atomic<bool> gRendering{false};
inline std::atomic<long> gRenderHeapCalls{0};

inline constexpr int kRate = 48000;
inline constexpr eng::Micros kFrame = 10'000;  // 100 frames a second, as the simulation

// A mono sound of `seconds` whose sample i is `wave(i)` (-1..1), in `format`.
inline void writeSound(const fs::path& file, double seconds, int rate, int format,
                       const std::function<double(std::size_t)>& wave) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<double> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = wave(i);
  sf_writef_double(f, s.data(), static_cast<sf_count_t>(s.size()));
  sf_close(f);
}
inline constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

// A 440 Hz tone at `amplitude` (0..1), written as a 16-bit WAV.
inline void writeTone(const fs::path& file, double seconds, double amplitude, int rate = 8000) {
  writeSound(file, seconds, rate, kWav, [=](std::size_t i) {
    return amplitude * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate);
  });
}
// Noise, which Vorbis cannot squeeze much: an Ogg of a second is some ten kilobytes.
inline void writeNoiseOgg(const fs::path& file, double seconds, int rate = 44100) {
  unsigned x = 1;
  writeSound(file, seconds, rate, kOgg, [&](std::size_t) {
    x = x * 1103515245u + 12345u;
    return static_cast<double>((x >> 16) % 2000) / 2000.0 - 0.5;
  });
}

inline std::vector<unsigned char> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline void writeBytes(const fs::path& file, const std::vector<unsigned char>& b) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Sets the granule position (the frame count a reader takes as the length) of the last page of
// an Ogg file, with the page's checksum made right again.
inline void setLastGranule(const fs::path& file, std::int64_t granule) {
  auto b = readBytes(file);
  std::size_t pos = 0, last = 0, lastLen = 0;
  while (pos + 27 <= b.size()) {
    ASSERT_EQ(std::memcmp(&b[pos], "OggS", 4), 0);
    std::size_t len = 27u + b[pos + 26];
    for (unsigned s = 0; s < b[pos + 26]; ++s) len += b[pos + 27 + s];
    last = pos;
    lastLen = len;
    pos += len;
  }
  for (int i = 0; i < 8; ++i)
    b[last + 6 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(granule) >> (8 * i));
  std::fill_n(&b[last + 22], 4, 0);
  std::uint32_t crc = 0;
  for (std::size_t i = last; i < last + lastLen; ++i) {
    crc ^= static_cast<std::uint32_t>(b[i]) << 24;
    for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) b[last + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
  writeBytes(file, b);
}

// The granule position of each page of an Ogg file.
inline std::vector<std::int64_t> pageGranules(const fs::path& file) {
  const auto b = readBytes(file);
  std::vector<std::int64_t> out;
  for (std::size_t pos = 0; pos + 27 <= b.size();) {
    std::uint64_t g = 0;
    for (int i = 7; i >= 0; --i) g = (g << 8) | b[pos + 6 + static_cast<std::size_t>(i)];
    out.push_back(static_cast<std::int64_t>(g));
    std::size_t len = 27u + b[pos + 26];
    for (unsigned s = 0; s < b[pos + 26]; ++s) len += b[pos + 27 + s];
    pos += len;
  }
  return out;
}

// FLAC data under a .wav name whose stream header claims 2^36 - 1 frames (its 36-bit maximum).
inline void writeFlacClaimingTooMuch(const fs::path& file) {
  writeSound(file, 0.5, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
             [](std::size_t i) { return 0.3 * std::sin(0.05 * static_cast<double>(i)); });
  auto b = readBytes(file);
  ASSERT_EQ(std::memcmp(b.data(), "fLaC", 4), 0);
  // The total sample count: the low 36 bits of the 8 bytes at offset 18 (STREAMINFO + 10).
  b[21] |= 0x0f;
  std::fill(b.begin() + 22, b.begin() + 26, 0xff);
  writeBytes(file, b);
}

struct Rig {
  support::Pack pack{1, 2.0, 1.0, 0.5};
  eng::SilentLog log;
  eng::Resources res{pack.root(), log};
  eng::sdl::Mixer mixer;
  eng::AudioSource src{"audio_src", 0, log};
  std::vector<eng::AudioSource*> sources{&src};
  std::vector<float> out;  // the last frame rendered
  std::vector<float> all;  // every frame since the last clear
  bool collect = false;    // as the front end does once a frame

  explicit Rig(std::size_t budget = eng::sdl::Mixer::kDefaultBudget) : mixer{kRate, budget} {
    src.setSink(&mixer);
  }
  // Decoding in slices, a block a frame after a first block.
  void slice() {
    mixer.setSlices({true, 0.0, 0.0});
    collect = true;
  }
  fs::path music(const std::string& file) const { return pack.root() / "Music" / file; }
  // One simulated frame: the sources move on by the frame time, the mixer renders as long.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (eng::AudioSource* s : sources) s->advance(kFrame);
      if (collect) mixer.collect();
      out.assign(static_cast<std::size_t>(kRate / 100) * 2, 0.0f);
      gRendering = true;
      mixer.render(out.data(), kRate / 100);
      gRendering = false;
      all.insert(all.end(), out.begin(), out.end());
    }
  }
  float peak() const {
    float p = 0;
    for (float v : out) p = std::max(p, std::fabs(v));
    return p;
  }
  // The largest change from one frame to the next of either channel, since the last clear.
  float largestStep() const {
    float step = 0;
    for (std::size_t i = 2; i < all.size(); ++i)
      step = std::max(step, std::fabs(all[i] - all[i - 2]));
    return step;
  }
};

}  // namespace support
