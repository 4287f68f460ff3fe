#include "platform/audio/decoders/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/decoders/bytes.h"
#include "platform/audio/sound_file.h"

namespace eng::stb {

bool readWavHeader(std::ifstream& in, Wav& w) {
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12)) return false;
  bool haveFormat = false;
  for (int chunks = 0;; ++chunks) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8) || chunks == kMaxWavChunks) return false;
    // No chunk has an id of other than printable letters (the zeros after a recording): the
    // sound was not found before them.
    for (int i = 0; i < 4; ++i)
      if (chunk[i] < 0x20 || chunk[i] > 0x7e) return false;
    const std::uint32_t size = le(chunk + 4, 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char f[40] = {};
      const std::uint32_t take = std::min<std::uint32_t>(size, sizeof f);
      if (size < 16 || !in.read(reinterpret_cast<char*>(f), take)) return false;
      w.format = static_cast<int>(le(f, 2));
      w.channels = static_cast<int>(le(f + 2, 2));
      w.rate = static_cast<int>(le(f + 4, 4));
      w.bits = static_cast<int>(le(f + 14, 2));
      if (w.format == 0xFFFE && size >= 26) w.format = static_cast<int>(le(f + 24, 2));
      in.seekg(static_cast<std::streamoff>(size - take + (size & 1)), std::ios::cur);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return false;
      w.dataAt = in.tellg();
      w.dataBytes = size;
      break;
    } else {
      in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
  }
  const bool intPcm =
      w.format == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32);
  const bool floatPcm = w.format == 3 && w.bits == 32;
  return (intPcm || floatPcm) && w.channels > 0 && w.channels <= kMaxChannels && w.rate > 0;
}

short toShort(const unsigned char* p, const Wav& w) {
  switch (w.bits) {
    case 8:
      return static_cast<short>((static_cast<int>(p[0]) - 128) * 256);
    case 16:
      return static_cast<short>(static_cast<std::int16_t>(le(p, 2)));
    case 24:
      return static_cast<short>(static_cast<std::int32_t>(le(p, 3) << 8) >> 16);
    default:
      if (w.format == 3) {
        float f;
        const std::uint32_t u = le(p, 4);
        std::memcpy(&f, &u, 4);
        return static_cast<short>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
      }
      return static_cast<short>(static_cast<std::int32_t>(le(p, 4)) >> 16);
  }
}

}  // namespace eng::stb
