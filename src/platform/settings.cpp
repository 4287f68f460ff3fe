#include "platform/settings.h"

#include "platform/json.h"

namespace eng {

namespace {
// One key buffer grows and shrinks with the walk, so that deep nesting costs one copy of the
// longest key rather than one per level (nesting itself is bounded by the reader).
void flatten(const JsonNode& n, std::string& key,
             std::map<std::string, std::string, std::less<>>& out) {
  if (n.isObject()) {
    const std::size_t mark = key.size();
    for (const auto& k : n.keys()) {
      if (mark > 0) key += '.';
      key += k;
      flatten(n.member(k), key, out);
      key.resize(mark);
    }
  } else if (auto t = n.text()) {
    out[key] = *t;
  }
}
}  // namespace

bool Settings::load(const std::filesystem::path& file, std::string& error) {
  auto doc = JsonDoc::parseFile(file, error);
  if (!doc) return false;
  if (!doc->root().isObject()) {
    error = file.string() + ": the settings must be a JSON object";
    return false;
  }
  std::string key;
  flatten(doc->root(), key, values_);
  return true;
}

std::string Settings::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

double Settings::number(std::string_view key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  try {
    std::size_t used = 0;
    const double v = std::stod(it->second, &used);
    return used == it->second.size() ? v : fallback;
  } catch (...) {
    return fallback;
  }
}

}  // namespace eng
