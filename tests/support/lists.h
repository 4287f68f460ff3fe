// Small helpers for tests that compare the game's number lists (pending animals, page lists).
#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numeric>
#include <vector>

namespace support {

// A JSON list of numbers, as `state` prints them.
inline std::vector<int> ints(const nlohmann::json& j) {
  return j.get<std::vector<int>>();
}

// The twelve animal numbers of catalogue page `page` (1 to 4), ascending.
inline std::vector<int> pageNumbers(int page) {
  std::vector<int> v(12);
  std::iota(v.begin(), v.end(), 12 * (page - 1));
  return v;
}

inline std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace support
