#include "frontend/selector.h"

#include "platform/engine/numbers.h"

namespace frontend {

eng::GameObject* selectObject(eng::Scene& scene, const std::string& sel) {
  std::string head = sel, path;
  if (auto slash = sel.find('/'); slash != std::string::npos) {
    head = sel.substr(0, slash);
    path = sel.substr(slash);
  }
  eng::GameObject* o = nullptr;
  std::string base = head;
  std::size_t k = 0;
  bool indexed = false;
  if (auto hash = head.rfind('#'); hash != std::string::npos) {
    if (!eng::parseWhole(head.substr(hash + 1), k)) return nullptr;
    base = head.substr(0, hash);
    indexed = true;
  }
  if (base.rfind("tag:", 0) == 0) {
    const std::string tag = base.substr(4);
    std::size_t n = 0;
    scene.forEachWithTag(tag, [&](eng::GameObject& g) {
      if (!o && n++ == k) o = &g;
    });
  } else if (indexed) {
    o = scene.findAny(base, k);
  } else {
    o = scene.find(base);
    if (!o) o = scene.findAny(base);
  }
  std::size_t pos = 0;
  while (o && pos < path.size()) {
    const std::size_t next = path.find('/', pos + 1);
    const std::string part =
        path.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    std::size_t i = 0;
    if (!eng::parseWhole(part, i)) return nullptr;
    o = o->child(i);
    pos = next == std::string::npos ? path.size() : next;
  }
  return o;
}

}  // namespace frontend
