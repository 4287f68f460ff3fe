// Stored integer preferences by key.
// FilePrefs keeps them in a JSON object file and rewrites it atomically on every change
// (platform/storage/files.h: a fresh scratch file, fsync, rename, read back; never through a link),
// so a crash mid-write leaves the previous file intact. A file that cannot be read as such an
// object is reported and read as empty; it is never a crash.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/effect_log.h"

namespace eng {

class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual std::optional<int> getInt(std::string_view key) const = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  int getInt(std::string_view key, int fallback) const { return getInt(key).value_or(fallback); }
};

class MemoryPrefs : public Prefs {
 public:
  using Prefs::getInt;  // keeps the form with a fallback visible on the concrete stores
  std::optional<int> getInt(std::string_view key) const override;
  void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }

 protected:
  std::map<std::string, int, std::less<>> values_;
};

class FilePrefs final : public MemoryPrefs {
 public:
  FilePrefs(std::filesystem::path file, EffectLog& log);
  void setInt(std::string_view key, int value) override;
  // Whether the last write reached the disk.
  bool lastWriteOk() const { return lastWriteOk_; }

 private:
  bool save();
  std::filesystem::path file_;
  EffectLog& log_;
  bool lastWriteOk_ = true;
};

}  // namespace eng
