// The family's own recordings of the animals' names, kept on the device beside the preferences.
//
// A recording is known by a key, the animal's sound name and a language ("cat.en"), and played
// as the clip "voices/KEY". On the desktop they are files in a folder (`voices/` in the
// preferences folder): each is written to a new file, flushed to the disk and then renamed into
// place, so a crash leaves either the old recording or the new one. Every version has a file name
// of its own (its serial number), so that nothing that decoded an older one plays it again.
// Without a folder they are kept in memory for the run.
//
// At most kMaxRecordings are kept, each at most kMaxSeconds long. A file that cannot be read as
// such a recording is skipped, with a log line, when the folder is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/effect_log.h"
#include "platform/storage/resources.h"

namespace eng {

class VoiceStore {
 public:
  // Every animal's name and the game's six words (praise, reproach, questions), in 8 languages.
  static constexpr std::size_t kMaxRecordings = (48 + 6) * 8;
  static constexpr double kMaxSeconds = 5.0;

  enum class Result {
    Ok,
    Full,        // no room: kMaxRecordings kept already, or the disk is full
    Unwritable,  // the folder cannot be written (read-only, no permission)
    Pending,     // written to the folder; whether it lasts is not known yet (see confirmLater)
  };

  // `dir` empty: in memory only. Reads what the folder holds.
  VoiceStore(std::filesystem::path dir, EffectLog& log);

  // The key of an animal's recording in a language.
  static std::string key(std::string_view sound, std::string_view lang);
  // The recording kept for `key`, or null.
  ClipRef find(std::string_view key) const;
  const std::map<std::string, ClipRef, std::less<>>& all() const { return kept_; }
  std::size_t count() const { return kept_.size(); }

  // Keeps `samples` (mono, at `rate`; cut to kMaxSeconds) as the recording of `key`, in place of
  // the one before, once its file is written and read back. On failure nothing changes.
  Result keep(std::string_view key, const std::vector<float>& samples, int rate);

  // Where the folder is made to last by someone else (the web page stores it in IndexedDB), a
  // kept recording counts only once they say it was stored: keep() then answers Pending, and
  // settle() brings the answer for pendingFile().
  void confirmLater(bool on) { confirmLater_ = on; }
  // The file of the recording waiting for its answer; empty when none waits.
  const std::filesystem::path& pendingFile() const { return pending_.file; }
  // The answer for pendingFile(): Ok makes it the kept recording; otherwise (Full, Unwritable)
  // its file goes and the recording before stays.
  void settle(Result r);
  // What became of the latest keep: Pending until it is settled.
  Result lastKeep() const { return lastKeep_; }
  // A take to listen to before it is kept or thrown away (the clip "voices/take"); the take
  // before it goes. Null when it cannot be written.
  ClipRef take(const std::vector<float>& samples, int rate);
  void dropTake();
  // Deletes the recording of `key` (true when there is none left); false when the file could
  // not be removed.
  bool remove(std::string_view key);
  // Deletes every recording; false when a file could not be removed.
  bool removeAll();
  // Changes whenever what the folder holds changed (the web build then stores it in the browser).
  std::uint64_t generation() const { return generation_; }
  const std::filesystem::path& folder() const { return dir_; }

 private:
  void load();
  Result write(const std::string& bytes, const std::filesystem::path& file, std::string& why);
  std::filesystem::path fileFor(std::string_view key, std::uint64_t serial) const;

  std::filesystem::path dir_;
  EffectLog& log_;
  std::map<std::string, ClipRef, std::less<>> kept_;
  ClipRef take_;
  struct PendingKeep {
    std::string key;
    std::filesystem::path file;
    std::size_t frames = 0;
    int rate = 0;
  } pending_;
  bool confirmLater_ = false;
  Result lastKeep_ = Result::Ok;
  std::uint64_t serial_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace eng
