// WAV files as the web's reader reads them: integer PCM of 8, 16, 24 or 32 bits, or 32-bit float.
#pragma once

#include <cstdint>
#include <fstream>

namespace eng::stb {

// A WAV file's format and where its samples are.
struct Wav {
  int format = 0;  // 1 integer PCM, 3 float
  int channels = 0, rate = 0, bits = 0;
  std::streamoff dataAt = 0;
  std::uint32_t dataBytes = 0;
};

// Reads the chunks of the RIFF WAVE file `in` up to its sound's (the data chunk), leaving `in` at
// its first sample; false when it is no WAV file of a kind read here.
bool readWavHeader(std::ifstream& in, Wav& w);
// The sample at `p` as 16 bits.
short toShort(const unsigned char* p, const Wav& w);

}  // namespace eng::stb
