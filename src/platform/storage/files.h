// Files the game writes (preferences, the family's recordings, the events file), each in a
// folder of its own, never through a link someone planted there: the folder and the file are
// opened without following a link at their last step (a link there is refused, with the reason),
// and a file is replaced by writing a scratch file of a fresh name (created, never opened as it
// is), flushing it to the disk, renaming it into place and reading it back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng::files {

enum class Written {
  Ok,
  Full,        // the disk (or the user's quota) is full
  Unwritable,  // read-only, no permission, a link in the way, or what was read back differs
};

// Replaces (or creates) the file `name` of the folder `dir` with `bytes`, atomically: a crash
// leaves the old file or the new one. The folder is created when missing (its parents too).
// `why` says what went wrong.
Written replace(const std::filesystem::path& dir, const std::string& name, std::string_view bytes,
                std::string& why);

// Appends `bytes` to the file `name` of the folder `dir` (the file created when missing, the
// folder not), without following a link. False with `why` when it could not.
bool append(const std::filesystem::path& dir, const std::string& name, std::string_view bytes,
            std::string& why);

// Scratch files that a crash left behind for the file `name` of `dir` are removed (links among
// them as links).
void removeScratch(const std::filesystem::path& dir, const std::string& name);

// Whether `path` is a link (not followed).
bool isLink(const std::filesystem::path& path);

}  // namespace eng::files
