// The child lock (a long press on the lock button), the rating dialog, feedback and exit, and
// the grown-ups' gate that stands before every link out of the game.
//
// While the game is locked nothing leaves it: the back key does nothing but close the gate (see
// onBack), links and quitting do nothing, and locking closes the dialogs that lead out. Turning
// the lock off takes the long hold and then the gate. Every link (the store page,
// the feedback mail, a button's link) first shows the gate Pn_Gate: a sum of two numbers whose
// two-digit answer is typed on its keys. A wrong answer closes the gate; the right one carries
// out what was asked for.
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
      Pn_Block->setActive(false);
      if (Pn_Block2) Pn_Block2->setActive(false);
      PlaySnd("DM-CGS-21");
      setText(BlockText, "");
      // The ways out that may be open stay shut while the game is locked.
      if (Pn_Exit) Pn_Exit->setActive(false);
      if (Pn_Rate) Pn_Rate->setActive(false);
      closeGate();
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

void Controller::unlockNow() {
  if (Pn_Block) Pn_Block->setActive(true);
  if (Pn_Block2) Pn_Block2->setActive(true);
  PlaySnd("DM-CGS-21");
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
// The two places of the answer, "_ _", filled as digits are typed: "1 _", "1 2".
void showTyped(eng::GameObject* answer, const std::string& typed) {
  const char shown[] = {typed.size() > 0 ? typed[0] : '_', ' ', typed.size() > 1 ? typed[1] : '_',
                        '\0'};
  Controller::setText(answer, shown);
}
}  // namespace

void Controller::openGate(GateFor what, std::string_view site) {
  if (!Pn_Gate) return;
  if (!gateRng_) gateRng_ = engine().random().generator();
  // Two numbers from 2 to 9 whose sum has two digits (10 to 18): a tap or two by chance does
  // not make it.
  const int a = gateRng_->range(2, 10);
  const int b = gateRng_->range(10 - a > 2 ? 10 - a : 2, 10);
  gateAnswer = a + b;
  gateFor = what;
  gateSite = site;
  gateTyped.clear();
  writeLngTexts();
  setText(GateSum, std::to_string(a) + " + " + std::to_string(b) + " = ?");
  showTyped(GateAnswer, gateTyped);
  Pn_Gate->setActive(true);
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
  gateTyped += static_cast<char>('0' + digit);
  showTyped(GateAnswer, gateTyped);
  if (gateTyped.size() < 2) return;
  const bool right = (gateTyped[0] - '0') * 10 + (gateTyped[1] - '0') == gateAnswer;
  const GateFor what = gateFor;
  const std::string site = gateSite;
  closeGate();
  // While locked, the gate only ever turns the lock off: nothing else leaves the game.
  if (!right || (locked() && what != GateFor::Unlock)) return;
  switch (what) {
    case GateFor::Unlock:
      if (locked()) unlockNow();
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
