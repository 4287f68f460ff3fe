#include "platform/scene/elements.h"

#include <cassert>

#include "platform/engine/engine.h"

namespace eng {

void translateTexts(Scene& scene, std::string_view code) {
  scene.forEach([&](GameObject& o) {
    auto* t = o.get<Text>();
    if (!t || t->translations.empty()) return true;
    const std::string* want = nullptr;
    bool known = false;
    for (const auto& [lang, text] : t->translations) {
      known |= text == t->text;
      if (lang == code || (!want && lang == "en")) want = &text;
    }
    if (known && want) t->text = *want;
    return true;
  });
}

bool isControl(const GameObject& o) {
  if (const auto* b = o.get<Button>(); b && b->hasBindings()) return true;
  const auto* p = o.get<PointerBindings>();
  return p && (!p->down.empty() || !p->up.empty());
}

void runActions(const std::vector<Action>& actions) {
  for (const Action& a : actions) {
    GameObject* t = a.target.get();
    if (!t) continue;
    switch (a.kind) {
      case Action::Kind::Show:
        t->setActive(true);
        break;
      case Action::Kind::Hide:
        t->setActive(false);
        break;
      case Action::Kind::Call: {
        bool done = false;
        for (auto& c : t->components())
          if (c->invoke(a.op, a.arg)) {
            done = true;
            break;
          }
        if (!done)
          t->scene().engine().log().effect("log", "no operation " + a.op + " on " + t->name());
        break;
      }
    }
  }
}

void remapActions(std::vector<Action>& actions, const RefRemap& remap) {
  for (Action& a : actions) a.target = remap(a.target);
}

void Button::click() {
  if (!interactable) return;
  // Operations may change the bindings or handlers (add, remove) while they run: run the lists
  // as they were at the tap.
  const auto actions = bindings;
  const auto handlers = handlers_;
  runActions(actions);
  for (const auto& h : handlers) h();
}

namespace {
bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if (!continuation(c)) ++n;
  return n;
}
}  // namespace

void InputField::append(std::string_view typed) {
  // Whole UTF-8 characters only: a character that does not fit is not cut in half.
  std::size_t have = characters(text);
  for (std::size_t i = 0; i < typed.size() && have < maxLength; ++have) {
    std::size_t end = i + 1;
    while (end < typed.size() && continuation(typed[end])) ++end;
    text.append(typed.substr(i, end - i));
    i = end;
  }
}

void InputField::backspace() {
  // Drop one whole UTF-8 character.
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

bool InputField::invoke(std::string_view op, std::string_view arg) {
  if (op == "Append")
    append(arg);
  else if (op == "Backspace")
    backspace();
  else if (op == "Clear")
    text.clear();
  else
    return false;
  return true;
}

void GridLayout::arrange(GameObject& parent) const {
  const int cols = columns > 0 ? columns : 1;
  int live = 0;
  for (GameObject* c : parent.children())
    if (!c->destroyPending()) ++live;
  const int rowCount = rows > 0 ? rows : (live + cols - 1) / cols;
  const float stepX = cell.x + spacing.x, stepY = cell.y + spacing.y;
  const float left = -(static_cast<float>(cols - 1) * stepX) / 2;
  const float top = (static_cast<float>(rowCount - 1) * stepY) / 2;
  int i = 0;
  for (GameObject* c : parent.children()) {
    if (c->destroyPending()) continue;
    const int r = i / cols, k = i % cols;
    c->setLocalPosition(
        {left + static_cast<float>(k) * stepX, top - static_cast<float>(r) * stepY, 0});
    ++i;
  }
}

}  // namespace eng
