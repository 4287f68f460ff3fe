#include "frontend/parse.h"

#include <cmath>
#include <string>

namespace frontend {

bool parseSeconds(std::string_view s, double& out) {
  try {
    const std::string text(s);
    std::size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out) && out >= 0 && out <= 1e9;
  } catch (...) {
    return false;
  }
}

bool parseSize(std::string_view s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string_view::npos) return false;
  return parseWhole(s.substr(0, x), w) && parseWhole(s.substr(x + 1), h) && w > 0 && h > 0;
}

}  // namespace frontend
