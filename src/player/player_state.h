// The player controls' state (speed) and the sleep timer's. Data only, so that the controller
// can hold it.
#pragma once

namespace game {

// Playback speed: the speed button's step and the animal sound's own speed.
struct PlayerState {
  int speedStep = 0;         // the speed button: 0 normal, 1 fast, 2 slow (for every sound)
  float animalSpeed = 1.0f;  // the animal sound's speed from the slower/faster buttons
};

// The bedtime countdown and the night after it.
struct SleepTimerState {
  int length = 0;      // the countdown's length: the minutes typed, then seconds once counting
  bool night = false;  // the night has begun: every sound stops and touches are silent
};

}  // namespace game
