// The child lock (a long press on the lock button), the rating dialog, feedback and exit.
#include <cmath>
#include <limits>

#include "core/gamemanager.h"

namespace game {

void gamemanager::ButDown() {
  timeNow = static_cast<float>(engine().clock().realtimeSinceStartup());
  if (BlockText) BlockText->setActive(true);
}

void gamemanager::ButUp() {
  const double held = engine().clock().realtimeSinceStartup() - static_cast<double>(timeNow);
  // The press moment is kept as a float and may have been rounded up by up to half a float step
  // (plus the double's own rounding): that must not make a hold of exactly 1.5 s fall short.
  const double slack =
      (std::nextafter(timeNow, std::numeric_limits<float>::max()) - timeNow) / 2.0 + 1e-9;
  if (held + slack >= 1.5) {
    if (Pn_Block && Pn_Block->activeSelf()) {
      Pn_Block->setActive(false);
      if (Pn_Block2) Pn_Block2->setActive(false);
      PlaySnd("DM-CGS-21");
      setText(BlockText, "");
    } else {
      if (Pn_Block) Pn_Block->setActive(true);
      if (Pn_Block2) Pn_Block2->setActive(true);
      PlaySnd("DM-CGS-21");
    }
  }
  timeNow = 0;
  if (BlockText) BlockText->setActive(false);
}

void gamemanager::ExitRate() {
  if (Pn_Rate) Pn_Rate->setActive(true);
}

namespace {
std::string storeLink(const eng::Settings& s) {
  return "https://" + s.get("store.host") + "/store/apps/details?id=" + s.get("store.package");
}
std::string feedbackLink(const eng::Settings& s) {
  return "mailto:" + s.get("feedback.address") + "?subject=" + s.get("feedback.subject") +
         "&body=Что добавить в игру (What to add to the game)";
}
}  // namespace

void gamemanager::ButtonRate() {
  engine().prefs().setInt("rate", 1);
  if (buttonrate) buttonrate->setActive(false);
  if (Pn_Rate) Pn_Rate->setActive(false);
  engine().device().openLink(storeLink(engine().settings()));
}

void gamemanager::ButtonRateExit() {
  if (Pn_Rate) Pn_Rate->setActive(false);
  engine().prefs().setInt("rate", 1);
  if (buttonrate) buttonrate->setActive(false);
  engine().device().openLink(feedbackLink(engine().settings()));
  engine().device().quit();
}

void gamemanager::Exit() {
  engine().device().quit();
}

void gamemanager::onOpenWeb(std::string_view site) {
  engine().device().openLink(site);
}

}  // namespace game
