// What the recorder's tests feed the microphone: a sound file of quiet and a wavering tone.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/recording.h"

namespace support {

// The microphone's rate in these files.
constexpr int kMicRate = 16000;

// What the microphone hears: `before` s of quiet, `voiced` s of a wavering tone, `after` s of
// quiet; `level` is the tone's peak (0 for a quiet room only).
inline std::filesystem::path micFile(const std::filesystem::path& dir, const std::string& name,
                                     double before, double voiced, double after,
                                     double level = 0.3) {
  std::vector<float> x(static_cast<std::size_t>((before + voiced + after) * kMicRate), 0.0f);
  const auto from = static_cast<std::size_t>(before * kMicRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(voiced * kMicRate); ++i) {
    const double t = static_cast<double>(i) / kMicRate;
    x[from + i] = static_cast<float>(level * (0.6 + 0.4 * std::sin(2 * M_PI * 4 * t)) *
                                     std::sin(2 * M_PI * 220 * t));
  }
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / name;
  std::ofstream(file, std::ios::binary) << eng::recording::wavFile(x, kMicRate);
  return file;
}

}  // namespace support
