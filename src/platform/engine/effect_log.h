// The effect log: every observable effect of the game (a sound starting, a missing resource, a
// link handed to the device, ...) is reported here as one line "SUBJECT EVENT ARGS".
// The headless runner prints these lines with the clock; the desktop game keeps them quiet.
#pragma once

#include <string_view>

namespace eng {

class EffectLog {
 public:
  virtual ~EffectLog() = default;
  // Reports one effect; `subject` is who did it ("audio_src", "ad", "device", "resource", ...).
  virtual void effect(std::string_view subject, std::string_view event) = 0;
};

// Drops every line; for front ends that show effects instead of printing them.
class SilentLog final : public EffectLog {
 public:
  void effect(std::string_view, std::string_view) override {}
};

}  // namespace eng
