// The grown-ups' gate: the state of the sum that stands before every way out of the game, the
// lock's release, the recorder and the night's end (its operations are the controller's, in
// core/gate.cpp).
#pragma once

#include <optional>
#include <string>

#include "platform/engine/random.h"

namespace game {

// What waits behind the gate: the rating answer, the feedback answer, a button's link, turning
// the child lock off, the recorder, leaving a locked game (unlocked, then the exit dialog), or
// ending the night after the sleep timer.
enum class GateFor { None, Rate, RateExit, Web, Unlock, Voice, Leave, Night };

struct GrownUpsGate {
  // The digits of every answer, each of which varies (sums of 1000-4999 and 100-999), typed and
  // then confirmed.
  static constexpr int kDigits = 4;
  // After this many wrong answers in a row the gate pauses before the next try; every further
  // wrong answer pauses it again, twice as long each time (up to kMaxPause seconds).
  static constexpr int kTries = 3;
  static constexpr double kPause = 60;
  static constexpr double kMaxPause = 960;

  GateFor waiting = GateFor::None;  // what waits behind it (None: the gate is closed)
  std::string link;                 // the link of GateFor::Web
  int answer = 0;                   // the sum asked for, always kDigits digits
  std::string typed;                // the digits typed so far
  int wrongInARow = 0;              // wrong answers in a row (a right one starts again from 0)
  double pausedUntil = 0;           // real-time seconds until which it takes no answer
  int shownPause = -1;              // the seconds of the pause shown, -1 when none
  std::optional<eng::Rng> numbers;  // its own numbers: the game's shared sequence stays as is
};

}  // namespace game
