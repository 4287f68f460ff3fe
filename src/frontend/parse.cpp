/*
 * Turns option and script text into numbers, refusing text that a conversion leaves partly unread.
 * On refusal parseSeconds may have overwritten its output, while parsePlainSeconds writes only on
 * success.
 */
#include "frontend/parse.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace frontend {

bool parseSeconds(std::string_view s, double& out) {
  try {
    const std::string text(s);
    std::size_t used = 0;
    out = std::stod(text, &used);
    // "2s" converts to 2 with one character used out of two, so it is refused here.
    return used == text.size() && std::isfinite(out) && out >= 0 && out <= 1e9;
  } catch (...) {
    return false;
  }
}

bool parsePlainSeconds(std::string_view s, double& out) {
  // strtod, not from_chars: the web's C++ library has no from_chars for floating point.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
  const std::string text(s);
  char* end = nullptr;
  // strtod leaves errno alone on success, so an old ERANGE would refuse a good number.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v) || v < 0)
    return false;
  out = v;
  return true;
}

bool parseSize(std::string_view s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string_view::npos) return false;
  return parseWhole(s.substr(0, x), w) && parseWhole(s.substr(x + 1), h) && w > 0 && h > 0;
}

}  // namespace frontend
