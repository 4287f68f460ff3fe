// The interface elements a scene is built from: text, image, animation, button, pointer
// bindings, input field and grid layout. They hold state only; front ends draw them and feed
// input into them, and the game reads and writes them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/types.h"
#include "platform/scene/scene.h"
#include "platform/storage/resources.h"

namespace eng {

// A text, kept exactly as written (colour markup such as <color=yellow>…</color> included).
class Text final : public Cloneable<Text> {
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  Color color;
  float fontSize = 40;  // reference pixels
  Align align = Align::Center;
  // The text in other languages, by language code, for texts the scene writes itself.
  std::vector<std::pair<std::string, std::string>> translations;
};

// Puts every scene-written text with translations into language `code` (English when it has
// none for it). A text the game has since written itself is left as it is.
void translateTexts(Scene& scene, std::string_view code);

// A picture with a tint colour; no picture draws nothing. A picture keeps its proportions inside
// its box unless it is stretched to it (panels and plates, whose art is meant to take any shape).
class Image final : public Cloneable<Image> {
 public:
  PictureRef picture;
  Color color;
  bool stretch = false;
};

// An object's animation: the boolean parameter "an", a playback speed and an on/off switch.
// `style` tells front ends what the animation looks like ("bounce", "pulse", "spin").
class Animation final : public Cloneable<Animation> {
 public:
  bool an = false;
  float speed = 1;
  bool enabled = true;
  std::string style;
};

// One step of a binding set in the scene: call an operation, show or hide an object.
struct Action {
  enum class Kind { Call, Show, Hide };
  Kind kind = Kind::Call;
  ObjectRef target;  // the object whose component has the operation, or that is shown/hidden
  std::string op;
  std::string arg;
};

// Runs a list of actions in order.
void runActions(const std::vector<Action>& actions);
// Redirects the targets of `actions` into a copied template subtree.
void remapActions(std::vector<Action>& actions, const RefRemap& remap);

// A button: the scene's click bindings, then the click handlers attached at run time.
class Button final : public Cloneable<Button> {
 public:
  std::vector<Action> bindings;
  bool interactable = true;

  // A tap on the button.
  void click();
  bool hasBindings() const { return !bindings.empty() || !handlers_.empty(); }
  void addHandler(std::function<void()> h) { handlers_.push_back(std::move(h)); }
  // Removes the handlers attached at run time; the scene's bindings stay.
  void removeHandlers() { handlers_.clear(); }
  std::size_t handlerCount() const { return handlers_.size(); }

  void remap(const RefRemap& r) override { remapActions(bindings, r); }
  // Run-time handlers belong to the object they were attached to, not to copies of it.
  Button() = default;
  Button(const Button& o)
      : Cloneable<Button>(o), bindings(o.bindings), interactable(o.interactable) {}

 private:
  std::vector<std::function<void()>> handlers_;
};

// Bindings run when a pointer goes down on the object and when it goes up again.
class PointerBindings final : public Cloneable<PointerBindings> {
 public:
  std::vector<Action> down;
  std::vector<Action> up;
  void remap(const RefRemap& r) override {
    remapActions(down, r);
    remapActions(up, r);
  }
};

// Bindings run when a horizontal swipe starts on the object: `left` for a swipe towards the left
// (the page that follows comes in from the right), `right` for one towards the right.
class SwipeBindings final : public Cloneable<SwipeBindings> {
 public:
  std::vector<Action> left;
  std::vector<Action> right;
  void remap(const RefRemap& r) override {
    remapActions(left, r);
    remapActions(right, r);
  }
};

// Whether a touch on the object does something: it has button bindings or pointer bindings.
bool isControl(const GameObject& o);

// A text field the player types into. Keys of an on-screen pad call its operations "Append"
// (with the key's text), "Backspace" and "Clear".
class InputField final : public Cloneable<InputField> {
 public:
  std::string text;
  std::size_t maxLength = 4;  // in characters
  // Adds typed text, as far as the field's length allows, whole characters at a time.
  void append(std::string_view typed);
  void backspace();
  bool invoke(std::string_view op, std::string_view arg) override;
};

// Places the children of its object in a grid of cells, by child index, row by row from the top
// left; children being destroyed are skipped.
class GridLayout final : public Cloneable<GridLayout> {
 public:
  int columns = 4;
  int rows = 0;  // fixed number of rows to centre on; 0 takes it from the child count
  Vec3 cell{200, 200, 0};
  Vec3 spacing{0, 0, 0};
  void arrange(GameObject& parent) const;
};

}  // namespace eng
