#include "platform/scene/color.h"

namespace eng {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> hexColor(std::string_view v) {
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
  unsigned value[4] = {0, 0, 0, 255};
  for (std::size_t i = 1; i < v.size(); i += 2) {
    const int hi = hexDigit(v[i]), lo = hexDigit(v[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    value[i / 2] = static_cast<unsigned>(hi * 16 + lo);
  }
  return Color{static_cast<float>(value[0]) / 255.0f, static_cast<float>(value[1]) / 255.0f,
               static_cast<float>(value[2]) / 255.0f, static_cast<float>(value[3]) / 255.0f};
}

}  // namespace eng
