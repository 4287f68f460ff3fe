// Settings of the build and the player's accounts (advert unit ids, store and feedback links,
// service behaviour), read from a JSON settings file and overridable from the command line.
// Nested objects are flattened to dotted keys: {"ads": {"banner_id": "x"}} gives "ads.banner_id".
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace eng {

class Settings {
 public:
  // Reads `file`; on failure returns false and sets `error` (file, line and column).
  bool load(const std::filesystem::path& file, std::string& error);
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  std::string get(std::string_view key, std::string_view fallback = {}) const;
  double number(std::string_view key, double fallback) const;
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace eng
