/*
 * Serves integer preferences from a map in memory, filled once from a JSON file when the store is
 * built. After that the file is only written: a change goes into the map first, then the whole map
 * is saved, so reads never touch the disk. A failed save is logged and remembered in lastWriteOk_,
 * while the new value stays in memory for this run.
 */
#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json.h"

namespace eng {

std::optional<int> MemoryPrefs::getInt(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

FilePrefs::FilePrefs(std::filesystem::path file, EffectLog& log)
    : file_(std::move(file)), log_(log) {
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
    // Members that yield no integer or do not fit an int, such as 3000000000, are skipped, and the
    // next save drops them from the file.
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
  const std::string text = doc.dump(2) + "\n";
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // Next to the target, since rename cannot cross file systems.
  const std::string tmp = file_.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t off = 0;
  // write may take only part of the text, so off tracks what is left.
  while (off < text.size()) {
    const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    off += static_cast<std::size_t>(n);
  }
  // Must come before the rename, or a crash could leave the new name on data never written out.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || std::rename(tmp.c_str(), file_.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const std::string dir = file_.has_parent_path() ? file_.parent_path().string() : ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace eng
