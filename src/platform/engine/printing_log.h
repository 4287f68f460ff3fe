// An effect log that prints "[T] SUBJECT EVENT" lines, T being the game clock in seconds with
// three decimals. Used by the headless runner and by the desktop's --verbose; tests can read the
// lines back.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/engine/effect_log.h"

namespace eng {

class PrintingLog final : public EffectLog {
 public:
  // `out` may be null to only keep the lines.
  explicit PrintingLog(std::FILE* out, bool keep = false) : out_(out), keep_(keep) {}
  void setClock(const Clock* c) { clock_ = c; }
  void effect(std::string_view subject, std::string_view event) override {
    char stamp[32];
    const double t = clock_ ? clock_->time() : 0.0;
    std::snprintf(stamp, sizeof stamp, "[%.3f] ", t);
    std::string line = stamp;
    line += subject;
    line += ' ';
    line += event;
    if (out_) {
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out_);
      line.pop_back();
    }
    if (keep_) lines_.push_back(std::move(line));
  }
  std::vector<std::string>& lines() { return lines_; }

 private:
  std::FILE* out_;
  bool keep_;
  const Clock* clock_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace eng
