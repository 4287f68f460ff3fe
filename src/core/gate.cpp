// The grown-ups' gate Pn_Gate, before every link out of the game (the store page, the feedback
// mail, a button's link), the lock's release, the recorder and the night's end: a sum whose
// four-digit answer is typed on its keys and confirmed. A wrong answer closes the gate; the
// right one carries out what was asked for. After three wrong answers in a row the gate pauses a
// minute before the next try, and every further wrong answer pauses it twice as long.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/controller.h"

namespace game {

namespace {
// The places of the answer, "_ _ _ _", filled as digits are typed: "4 _ _ _", "4 7 _ _".
void showTyped(eng::GameObject* answer, const std::string& typed) {
  char shown[2 * GrownUpsGate::kDigits] = {};
  for (std::size_t i = 0; i < static_cast<std::size_t>(GrownUpsGate::kDigits); ++i) {
    shown[2 * i] = i < typed.size() ? typed[i] : '_';
    shown[2 * i + 1] = i + 1 < static_cast<std::size_t>(GrownUpsGate::kDigits) ? ' ' : '\0';
  }
  Controller::setText(answer, shown);
}
}  // namespace

void Controller::openGate(GateFor what, std::string_view site) {
  if (!Pn_Gate) return;
  gate.waiting = what;
  gate.link = site;
  Pn_Gate->setActive(true);
  poseGate();
}

void Controller::poseGate() {
  gate.typed.clear();
  showTyped(GateAnswer, gate.typed);
  writeLngTexts();
  if (engine().clock().realtimeSinceStartup() < gate.pausedUntil) {
    // Paused after wrong answers: no sum to answer until the pause is over.
    gate.shownPause = -1;
    setText(GateSum, "");
    syncGatePause();
    return;
  }
  gate.pausedUntil = 0;
  gate.shownPause = -1;
  if (!gate.numbers) gate.numbers = engine().random().generator();
  // 1000-4999 and 100-999: every digit of the answer (1100 to 5998) varies, and random presses of
  // the gate's twelve keys type it and confirm it (five keys in a row) about once in 250,000.
  const int a = gate.numbers->range(1000, 5000);
  const int b = gate.numbers->range(100, 1000);
  gate.answer = a + b;
  setText(GateSum, std::to_string(a) + " + " + std::to_string(b) + " = ?");
}

void Controller::syncGatePause() {
  const double left = gate.pausedUntil - engine().clock().realtimeSinceStartup();
  if (left <= 0) {
    gate.pausedUntil = 0;
    if (Pn_Gate && Pn_Gate->activeSelf()) poseGate();
    return;
  }
  if (!Pn_Gate || !Pn_Gate->activeSelf()) return;
  const int seconds = static_cast<int>(std::ceil(left));
  if (seconds == gate.shownPause) return;
  gate.shownPause = seconds;
  setText(GateHint, gateWaitText(seconds));
}

void Controller::closeGate() {
  gate.waiting = GateFor::None;
  gate.link.clear();
  gate.typed.clear();
  if (Pn_Gate) Pn_Gate->setActive(false);
}

void Controller::GateClose() {
  closeGate();
}

void Controller::GateKey(int digit) {
  if (gate.waiting == GateFor::None || digit < 0 || digit > 9) return;
  if (engine().clock().realtimeSinceStartup() < gate.pausedUntil) return;
  gate.typed += static_cast<char>('0' + digit);
  // A digit more than the answer has: keys pressed at random, judged wrong at once.
  if (gate.typed.size() > static_cast<std::size_t>(GrownUpsGate::kDigits)) return judgeGate();
  showTyped(GateAnswer, gate.typed);
}

void Controller::GateErase() {
  if (gate.waiting == GateFor::None || gate.typed.empty()) return;
  gate.typed.pop_back();
  showTyped(GateAnswer, gate.typed);
}

void Controller::GateOk() {
  if (gate.waiting == GateFor::None) return;
  if (engine().clock().realtimeSinceStartup() < gate.pausedUntil) return;
  judgeGate();
}

void Controller::judgeGate() {
  int typed = 0;
  for (const char c : gate.typed) typed = typed * 10 + (c - '0');
  const bool right =
      gate.typed.size() == static_cast<std::size_t>(GrownUpsGate::kDigits) && typed == gate.answer;
  const GateFor what = gate.waiting;
  const std::string site = gate.link;
  closeGate();
  if (right) {
    gate.wrongInARow = 0;
  } else if (++gate.wrongInARow >= GrownUpsGate::kTries) {
    // A minute after the third wrong answer in a row, twice as long after each further one.
    const int doublings = std::min(gate.wrongInARow - GrownUpsGate::kTries, 4);
    gate.pausedUntil = engine().clock().realtimeSinceStartup() +
                       std::min(GrownUpsGate::kPause * static_cast<double>(1 << doublings),
                                GrownUpsGate::kMaxPause);
  }
  // While locked, the gate only turns the lock off, leaves (unlocked first) or ends the night.
  const bool lockedWay =
      what == GateFor::Unlock || what == GateFor::Leave || what == GateFor::Night;
  if (!right || (locked() && !lockedWay)) return;
  switch (what) {
    case GateFor::Unlock:
      if (locked()) unlockNow();
      break;
    case GateFor::Leave:
      if (locked()) unlockNow();
      if (Pn_Exit) Pn_Exit->setActive(true);
      break;
    case GateFor::Night:
      endNight();
      break;
    case GateFor::Rate:
      rateNow();
      break;
    case GateFor::RateExit:
      rateExitNow();
      break;
    case GateFor::Web:
      engine().device().openLink(site);
      break;
    case GateFor::Voice:
      voice::gatePassed(*this);
      break;
    case GateFor::None:
      break;
  }
}

}  // namespace game
