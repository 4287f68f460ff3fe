#include "platform/scene/modal.h"

namespace eng {

void ModalWatch::add(GameObject& panel) {
  panels_.push_back({panel.ref(), panel.activeInHierarchy()});
}

void ModalWatch::update(double now) {
  for (Entry& e : panels_) {
    const GameObject* p = e.panel.get();
    const bool open = p && !p->destroyPending() && p->activeInHierarchy();
    if (e.open && !open) closedAt_ = now;
    e.open = open;
  }
}

GameObject* ModalWatch::topOpen() const {
  for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
    GameObject* p = it->panel.get();
    const auto* m = p ? p->get<Modal>() : nullptr;
    if (m && m->holding() && !p->destroyPending() && p->activeInHierarchy()) return p;
  }
  return nullptr;
}

}  // namespace eng
