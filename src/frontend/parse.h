// Reading the front ends' option values and script arguments: whole numbers, seconds and
// WIDTHxHEIGHT sizes, each the whole text or nothing.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace frontend {

// A whole number written in decimal, nothing before or after it; false (and `out` unspecified)
// for anything else, or a number that does not fit T.
template <class T>
bool parseWhole(std::string_view s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// A time in seconds: a finite decimal number from 0 to a billion (longer spans are not a time a
// script can mean). Leading blanks are allowed, nothing may follow the number.
bool parseSeconds(std::string_view s, double& out);

// A time in seconds as a plain number: finite and not negative, with nothing before or after it
// ("2s", " 2", "nan", "inf", "-1" are refused; so is a number beyond a double).
bool parsePlainSeconds(std::string_view s, double& out);

// "WIDTHxHEIGHT", both whole numbers of at least 1.
bool parseSize(std::string_view s, int& w, int& h);

}  // namespace frontend
