#include "platform/storage/settings.h"

#include <vector>

#include "platform/storage/json.h"

namespace eng {

namespace {

// Whether path `a` (a list of keys) comes after `b` in the order a walk of the file meets its
// values (members by key order, depth first): the later of two values for one dotted key is kept.
bool later(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return a[i] > b[i];
  return a.size() > b.size();
}

// Finds the values below `n` whose keys, joined by dots, spell `rest`: the last one met in the
// walk order goes to `best` (its path in `bestPath`).
void search(const JsonNode& n, std::string_view rest, std::vector<std::string_view>& path,
            std::optional<std::string>& best, std::vector<std::string_view>& bestPath) {
  for (std::size_t cut = 0; cut <= rest.size(); ++cut) {
    if (cut < rest.size() && rest[cut] != '.') continue;
    const std::string_view head = rest.substr(0, cut);
    const JsonNode m = n.member(head);
    if (!m.exists()) continue;
    path.push_back(head);
    if (cut == rest.size()) {
      if (auto t = m.text(); t && (!best || later(path, bestPath))) {
        best = std::move(t);
        bestPath = path;
      }
    } else if (m.isObject()) {
      search(m, rest.substr(cut + 1), path, best, bestPath);
    }
    path.pop_back();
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
  file_ = std::make_shared<const JsonDoc>(std::move(*doc));
  return true;
}

std::optional<std::string> Settings::find(std::string_view key) const {
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (!file_) return std::nullopt;
  std::optional<std::string> best;
  std::vector<std::string_view> path, bestPath;
  search(file_->root(), key, path, best, bestPath);
  return best;
}

std::string Settings::get(std::string_view key, std::string_view fallback) const {
  auto v = find(key);
  return v ? std::move(*v) : std::string(fallback);
}

double Settings::number(std::string_view key, double fallback) const {
  const auto text = find(key);
  if (!text) return fallback;
  try {
    std::size_t used = 0;
    const double v = std::stod(*text, &used);
    return used == text->size() ? v : fallback;
  } catch (...) {
    return fallback;
  }
}

}  // namespace eng
