// A pack that is still arriving. The web build fetches its asset pack while the game runs; this
// tells the engine which files the pack has (with the length of each clip, so the game can time
// a sound before its file is here), which have arrived, and lets whatever needs a file now ask
// for it before the rest. Without one (the desktop, the tests) every file is simply there.
#pragma once

#include <string>

#include "platform/audio/sound_file.h"

namespace eng {

class PackArrival {
 public:
  virtual ~PackArrival() = default;
  // Whether `file` (a path under the asset root) belongs to the pack, here or still to come.
  virtual bool listed(const std::string& file) const = 0;
  // Whether `file` is here and complete.
  virtual bool arrived(const std::string& file) const = 0;
  // What the pack's index says of a clip's file (false: nothing).
  virtual bool sound(const std::string& file, SoundInfo& info) const = 0;
  // Fetches `file` before everything not asked for yet.
  virtual void hurry(const std::string& file) = 0;
};

}  // namespace eng
