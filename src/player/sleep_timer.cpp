// The bedtime timer: counts typed minutes down second by second, fades the animal sound to
// silence, and when the time is up the night begins: every sound and sequence stops, the night
// screen stays and touches are silent until a grown-up ends the night through the gate. The
// countdown is the timer's own routine (Controller::timerOwner), so nothing that stops the
// game's routines (random play, a quiz, a language change, a page build) stops it.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "core/controller.h"
#include "platform/engine/numbers.h"

namespace game {

namespace {

// Decimal digits with an optional sign and blanks around them, as a signed 32-bit number.
std::optional<int> parseMinutes(std::string_view s) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  bool plus = false;
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    plus = true;
  }
  if (s.empty() || (plus && s.front() == '-')) return std::nullopt;
  int v = 0;
  if (!eng::parseWhole(s, v)) return std::nullopt;
  return v;
}

}  // namespace

void Controller::startTimer() {
  const auto minutes = parseMinutes(InputText ? InputText->text : std::string());
  // A length whose seconds would not fit the timer is refused like a text that is no number.
  if (!minutes || *minutes > INT_MAX / 60 || *minutes < INT_MIN / 60) return;
  sleepTimer.length = *minutes;
  if (sleepTimer.length < 1) return;
  if (Pn_Timer) Pn_Timer->setActive(false);
  if (Text_TImer2) Text_TImer2->text = std::to_string(sleepTimer.length) + ":00";
  StartCoroutine(Coroutine::Night);
}

eng::Routine Controller::countDown() {
  // Minutes to seconds. The timer may be started again while it runs, with the length already in
  // seconds: the product is cut to what the length can hold instead of overflowing.
  sleepTimer.length = static_cast<int>(
      std::clamp<long long>(static_cast<long long>(sleepTimer.length) * 60, INT_MIN, INT_MAX));
  // Seconds are counted in double precision: a float stops telling one second from the next
  // past 2^24 s, which lengths that fit the timer reach.
  double elapsed = 0;
  if (Text_TImer2) Text_TImer2->color = palette(4);
  const float step =
      (audio_src ? audio_src->volume() : 1.0f) / static_cast<float>(sleepTimer.length);
  while (elapsed < sleepTimer.length) {
    elapsed += 1;
    co_await eng::WaitSeconds(1);
    // Another start of the timer can shorten the shared length below the seconds this countdown
    // has already counted; it then ends at this step, showing no time left rather than a
    // negative one.
    const double left = std::max(0.0, sleepTimer.length - elapsed);
    if (Text_TImer2)
      Text_TImer2->text = std::to_string(static_cast<long long>(std::floor(left / 60))) + " : " +
                          std::to_string(static_cast<long long>(std::floor(std::fmod(left, 60.0))));
    if (audio_src) audio_src->setVolume(audio_src->volume() - step);
  }
  // Time is up.
  beginNight();
}

void Controller::beginNight() {
  sleepTimer.night = true;  // from here on nothing sounds
  if (audio_src) audio_src->stop();
  if (music_src) music_src->stop();
  if (asking()) LeaveQuiz();
  if (recorder.step != VoiceStep::Closed) voice::close(*this);
  StopAllCoroutines();
  // A second countdown started beside this one ends with it.
  StopCoroutine(Coroutine::Night);
  if (audio_src) audio_src->setVolume(1.0f);
  if (ButAnimRandom) ButAnimRandom->enabled = false;
  sequencer.sounding = false;
  quizzes.dropQuestion();
  setPicture(soundman, sprite(6));
  closeGate();
  writeLngTexts();
  if (Pn_Night) Pn_Night->setActive(true);
}

void Controller::endNight() {
  if (!sleepTimer.night) return;
  sleepTimer.night = false;
  if (Pn_Night) Pn_Night->setActive(false);
  stopTimer();
}

void Controller::askToEndNight() {
  if (sleepTimer.night) openGate(GateFor::Night);
}

void Controller::stopTimer() {
  if (sleepTimer.night) return;
  sleepTimer.length = 0;
  if (Pn_Timer) Pn_Timer->setActive(false);
  if (Text_TImer2) Text_TImer2->text = "00:00";
  StopCoroutine(Coroutine::Night);
  if (Text_TImer2) Text_TImer2->color = palette(0);
  if (audio_src) audio_src->setVolume(1.0f);
}

void Controller::showTimer() {
  if (Pn_Timer) Pn_Timer->setActive(true);
}

}  // namespace game
