#include "platform/storage/prefs.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/storage/files.h"
#include "platform/storage/json.h"

namespace eng {

std::optional<int> MemoryPrefs::getInt(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

FilePrefs::FilePrefs(std::filesystem::path file, EffectLog& log)
    : file_(std::move(file)), log_(log) {
  files::removeScratch(file_.parent_path(), file_.filename().string());
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;  // no file yet: no preferences
  // The shared reader turns away oversized and deeply nested files before building anything.
  std::string error;
  auto doc = JsonDoc::parseFile(file_, error);
  if (!doc || !doc->root().isObject()) {
    log_.effect("log", "preferences file " + file_.string() + " is corrupt; starting with none");
    return;
  }
  const JsonNode root = doc->root();
  for (const std::string& k : root.keys()) {
    if (auto n = root.member(k).integer();
        n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
      values_[k] = static_cast<int>(*n);
  }
}

void FilePrefs::setInt(std::string_view key, int value) {
  MemoryPrefs::setInt(key, value);
  lastWriteOk_ = save();
  if (!lastWriteOk_) log_.effect("log", "could not write preferences file " + file_.string());
}

bool FilePrefs::save() {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [k, v] : values_) doc[k] = v;
  std::string why;
  if (files::replace(file_.parent_path(), file_.filename().string(), doc.dump(2) + "\n", why) ==
      files::Written::Ok)
    return true;
  log_.effect("log", why);
  return false;
}

}  // namespace eng
