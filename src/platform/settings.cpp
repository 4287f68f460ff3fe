#include "platform/settings.h"

#include "platform/json.h"

namespace eng {

namespace {
void flatten(const JsonNode& n, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& out) {
  if (n.isObject()) {
    for (const auto& k : n.keys()) flatten(n.member(k), prefix.empty() ? k : prefix + "." + k, out);
  } else if (auto t = n.text()) {
    out[prefix] = *t;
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
  flatten(doc->root(), "", values_);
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
