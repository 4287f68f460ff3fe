// Numbers read from a sound file's bytes.
#pragma once

#include <cstdint>

namespace eng::stb {

// The `n` bytes at `p` as a little-endian number.
inline std::uint32_t le(const unsigned char* p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace eng::stb
