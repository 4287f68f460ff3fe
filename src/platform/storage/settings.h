// Settings of the build and the player's accounts (advert unit ids, store and feedback links,
// service behaviour), read from a JSON settings file and overridable from the command line.
// Nested objects are flattened to dotted keys: {"ads": {"banner_id": "x"}} gives "ads.banner_id".
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class JsonDoc;
class JsonNode;

class Settings {
 public:
  // Reads `file`; on failure returns false and sets `error` (file, line and column).
  bool load(const std::filesystem::path& file, std::string& error);
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  std::string get(std::string_view key, std::string_view fallback = {}) const;
  double number(std::string_view key, double fallback) const;
  bool has(std::string_view key) const { return find(key).has_value(); }

 private:
  // The value of a dotted key: an override, else the file's. The file is kept as it was read
  // and searched for each key (a key's dots may lie within its parts: {"a.b": 1} is "a.b" too),
  // so that its keys are held once however deep and long they are.
  std::optional<std::string> find(std::string_view key) const;
  std::map<std::string, std::string, std::less<>> values_;  // set() overrides
  std::shared_ptr<const JsonDoc> file_;
};

}  // namespace eng
