// The child lock (a long press on the lock button), the rating dialog, feedback and exit, and
// the grown-ups' gate that stands before every link out of the game.
//
// The lock is remembered (the preference "lock"): a game locked when it was left starts locked.
// While the game is locked nothing leaves it but through the gate: the back key asks the gate
// (passed, the game unlocks and offers the exit; see onBack), links and quitting do nothing, and
// locking closes the dialogs that lead out and makes playback calm (loop off, normal speed).
// Turning the lock off takes the long hold and then the gate. Every link (the store page, the
// feedback mail, a button's link) first shows the gate Pn_Gate: a sum whose four-digit answer is
// typed on its keys and confirmed. A wrong answer closes the gate; the right one carries out what
// was asked for. After three wrong answers in a row the gate pauses a minute
// before the next try, and every further wrong answer pauses it twice as long.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/controller.h"

namespace game {

void Controller::ButDown() {
  timeNow = static_cast<float>(engine().clock().realtimeSinceStartup());
  if (BlockText) BlockText->setActive(true);
}

void Controller::ButUp() {
  const double held = engine().clock().realtimeSinceStartup() - static_cast<double>(timeNow);
  // The press moment is kept as a float and may have been rounded up by up to half a float step
  // (plus the double's own rounding): that must not make a hold of exactly 1.5 s fall short.
  const double slack =
      (std::nextafter(timeNow, std::numeric_limits<float>::max()) - timeNow) / 2.0 + 1e-9;
  if (held + slack >= kLockHoldSeconds) {
    if (Pn_Block && Pn_Block->activeSelf()) {
      lockNow(true);
    } else if (Pn_Gate) {
      // Toddlers hold buttons too: only a grown-up who passes the gate turns the lock off.
      openGate(GateFor::Unlock);
    } else {
      unlockNow();
    }
  }
  timeNow = 0;
  if (BlockText) BlockText->setActive(false);
}

void Controller::lockNow(bool sound) {
  if (!Pn_Block) return;
  Pn_Block->setActive(false);
  if (Pn_Block2) Pn_Block2->setActive(false);
  if (sound) PlaySnd("DM-CGS-21");
  setText(BlockText, "");
  // The ways out that may be open stay shut while the game is locked.
  if (Pn_Exit) Pn_Exit->setActive(false);
  if (Pn_Rate) Pn_Rate->setActive(false);
  closeGate();
  // The loop and speed controls are hidden while locked: what they were set to must not keep an
  // animal sounding for good or change every sound the child makes.
  calmPlayback();
  engine().prefs().setInt("lock", 1);
}

void Controller::unlockNow() {
  if (Pn_Block) Pn_Block->setActive(true);
  if (Pn_Block2) Pn_Block2->setActive(true);
  PlaySnd("DM-CGS-21");
  engine().prefs().setInt("lock", 0);
}

bool Controller::locked() const {
  return Pn_Block && !Pn_Block->activeSelf();
}

void Controller::ExitRate() {
  if (locked()) return;
  if (Pn_Rate) Pn_Rate->setActive(true);
}

namespace {
std::string storeLink(const eng::Settings& s) {
  return "https://" + s.get("store.host") + "/store/apps/details?id=" + s.get("store.package");
}
// Percent-encodes every byte of `s` but letters, digits, "-._~" and those in `keep`, so that a
// space, "&", "?" or a non-ASCII letter cannot end or change a part of the link.
std::string percentEncoded(std::string_view s, std::string_view keep = {}) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("-._~").find(ch) != std::string_view::npos ||
        keep.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
std::string feedbackLink(const eng::Settings& s) {
  return "mailto:" + percentEncoded(s.get("feedback.address"), "@") +
         "?subject=" + percentEncoded(s.get("feedback.subject")) +
         "&body=" + percentEncoded("Что добавить в игру (What to add to the game)");
}
}  // namespace

void Controller::ButtonRate() {
  if (!locked()) openGate(GateFor::Rate);
}

void Controller::ButtonRateExit() {
  if (!locked()) openGate(GateFor::RateExit);
}

void Controller::rateNow() {
  engine().prefs().setInt("rate", 1);
  if (buttonrate) buttonrate->setActive(false);
  if (Pn_Rate) Pn_Rate->setActive(false);
  engine().device().openLink(storeLink(engine().settings()));
}

void Controller::rateExitNow() {
  if (Pn_Rate) Pn_Rate->setActive(false);
  engine().prefs().setInt("rate", 1);
  if (buttonrate) buttonrate->setActive(false);
  engine().device().openLink(feedbackLink(engine().settings()));
  engine().device().quit();
}

void Controller::Exit() {
  if (!locked()) engine().device().quit();
}

void Controller::onOpenWeb(std::string_view site) {
  if (!locked()) openGate(GateFor::Web, site);
}

/* THE GROWN-UPS' GATE */

namespace {
// The places of the answer, "_ _ _ _", filled as digits are typed: "4 _ _ _", "4 7 _ _".
void showTyped(eng::GameObject* answer, const std::string& typed) {
  char shown[2 * Controller::kGateDigits] = {};
  for (std::size_t i = 0; i < static_cast<std::size_t>(Controller::kGateDigits); ++i) {
    shown[2 * i] = i < typed.size() ? typed[i] : '_';
    shown[2 * i + 1] = i + 1 < static_cast<std::size_t>(Controller::kGateDigits) ? ' ' : '\0';
  }
  Controller::setText(answer, shown);
}
}  // namespace

void Controller::openGate(GateFor what, std::string_view site) {
  if (!Pn_Gate) return;
  gateFor = what;
  gateSite = site;
  Pn_Gate->setActive(true);
  poseGate();
}

void Controller::poseGate() {
  gateTyped.clear();
  showTyped(GateAnswer, gateTyped);
  writeLngTexts();
  if (engine().clock().realtimeSinceStartup() < gateWaitUntil) {
    // Paused after wrong answers: no sum to answer until the pause is over.
    gateShownWait_ = -1;
    setText(GateSum, "");
    syncGatePause();
    return;
  }
  gateWaitUntil = 0;
  gateShownWait_ = -1;
  if (!gateRng_) gateRng_ = engine().random().generator();
  // 1000-4999 and 100-999: every digit of the answer (1100 to 5998) varies, and random presses of
  // the gate's twelve keys type it and confirm it (five keys in a row) about once in 250,000.
  const int a = gateRng_->range(1000, 5000);
  const int b = gateRng_->range(100, 1000);
  gateAnswer = a + b;
  setText(GateSum, std::to_string(a) + " + " + std::to_string(b) + " = ?");
}

void Controller::syncGatePause() {
  const double left = gateWaitUntil - engine().clock().realtimeSinceStartup();
  if (left <= 0) {
    gateWaitUntil = 0;
    if (Pn_Gate && Pn_Gate->activeSelf()) poseGate();
    return;
  }
  if (!Pn_Gate || !Pn_Gate->activeSelf()) return;
  const int seconds = static_cast<int>(std::ceil(left));
  if (seconds == gateShownWait_) return;
  gateShownWait_ = seconds;
  setText(GateHint, gateWaitText(seconds));
}

void Controller::closeGate() {
  gateFor = GateFor::None;
  gateSite.clear();
  gateTyped.clear();
  if (Pn_Gate) Pn_Gate->setActive(false);
}

void Controller::GateClose() {
  closeGate();
}

void Controller::GateKey(int digit) {
  if (gateFor == GateFor::None || digit < 0 || digit > 9) return;
  if (engine().clock().realtimeSinceStartup() < gateWaitUntil) return;
  gateTyped += static_cast<char>('0' + digit);
  // A digit more than the answer has: keys pressed at random, judged wrong at once.
  if (gateTyped.size() > static_cast<std::size_t>(kGateDigits)) return judgeGate();
  showTyped(GateAnswer, gateTyped);
}

void Controller::GateErase() {
  if (gateFor == GateFor::None || gateTyped.empty()) return;
  gateTyped.pop_back();
  showTyped(GateAnswer, gateTyped);
}

void Controller::GateOk() {
  if (gateFor == GateFor::None) return;
  if (engine().clock().realtimeSinceStartup() < gateWaitUntil) return;
  judgeGate();
}

void Controller::judgeGate() {
  int typed = 0;
  for (const char c : gateTyped) typed = typed * 10 + (c - '0');
  const bool right =
      gateTyped.size() == static_cast<std::size_t>(kGateDigits) && typed == gateAnswer;
  const GateFor what = gateFor;
  const std::string site = gateSite;
  closeGate();
  if (right) {
    gateWrong = 0;
  } else if (++gateWrong >= kGateTries) {
    // A minute after the third wrong answer in a row, twice as long after each further one.
    const int doublings = std::min(gateWrong - kGateTries, 4);
    gateWaitUntil = engine().clock().realtimeSinceStartup() +
                    std::min(kGatePause * static_cast<double>(1 << doublings), kGateMaxPause);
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
      voiceGatePassed();
      break;
    case GateFor::None:
      break;
  }
}

}  // namespace game
