// Numbers read from and written for text: whole numbers read strictly, and floating-point values
// rounded to the digits they were written with before they are printed as JSON.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace eng {

// A whole number written in decimal, nothing before or after it; false (and `out` unspecified)
// for anything else, or a number that does not fit T.
template <class T>
bool parseWhole(std::string_view s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// `v` rounded to six significant digits, so that a float set from 0.07 prints as 0.07 rather
// than as the nearest double's long expansion.
inline double roundForJson(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return std::strtod(buf, nullptr);
}

}  // namespace eng
