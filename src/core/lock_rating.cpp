// The child lock (a long press on the lock button), the rating dialog, feedback and exit. The
// grown-ups' gate that stands before every link out of the game is in core/gate.cpp.
//
// The lock is remembered (the preference "lock"): a game locked when it was left starts locked.
// While the game is locked nothing leaves it but through the gate: the back key asks the gate
// (passed, the game unlocks and offers the exit; see onBack), links and quitting do nothing, and
// locking closes the dialogs that lead out and makes playback calm (loop off, normal speed).
// Turning the lock off takes the long hold and then the gate, as every link does (the store
// page, the feedback mail, a button's link).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/controller.h"

namespace game {

void Controller::ButDown() {
  lock.pressedAt = static_cast<float>(engine().clock().realtimeSinceStartup());
  if (BlockText) BlockText->setActive(true);
}

void Controller::ButUp() {
  const double held = engine().clock().realtimeSinceStartup() - static_cast<double>(lock.pressedAt);
  // The press moment is kept as a float and may have been rounded up by up to half a float step
  // (plus the double's own rounding): that must not make a hold of exactly 1.5 s fall short.
  const double slack =
      (std::nextafter(lock.pressedAt, std::numeric_limits<float>::max()) - lock.pressedAt) / 2.0 +
      1e-9;
  if (held + slack >= ChildLock::kHoldSeconds) {
    if (Pn_Block && Pn_Block->activeSelf()) {
      lockNow(true);
    } else if (Pn_Gate) {
      // Toddlers hold buttons too: only a grown-up who passes the gate turns the lock off.
      openGate(GateFor::Unlock);
    } else {
      unlockNow();
    }
  }
  lock.pressedAt = 0;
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
         "&body=" + percentEncoded(s.get("feedback.body"));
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

}  // namespace game
