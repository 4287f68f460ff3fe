// Lays the scene out for the screen's shape. A scene names layout variants, each serving screens
// at least as wide (width over height) as its `from`, with a design frame in world units. The
// world the scene is drawn in is the smallest rectangle of the screen's own shape that holds the
// variant's frame, so the scene reaches every edge of the screen. Objects with a Placement are
// then put in their parent's rectangle: anchored to its edges, centre or corners, sized, scaled,
// and (for grids) given columns and cells, each rule with overrides per variant. Layout writes
// only where and how large things are; what is shown and what touching does are left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/types.h"
#include "platform/scene/scene.h"

namespace eng {

struct LayoutVariant {
  std::string name;
  float from = 0;             // the narrowest screen shape (width / height) it serves
  Vec3 frame{1920, 1080, 0};  // what must fit on screen, in world units
};

// The layout in use: the variant's name and the size of the world rectangle on screen.
struct LayoutState {
  std::string variant;  // empty: the scene has no variants (its reference, with bars)
  float worldW = 1920, worldH = 1080;
  friend bool operator==(const LayoutState&, const LayoutState&) = default;
};

// One set of placement rules; what a rule leaves unset keeps the object's value.
struct PlaceRule {
  std::optional<Vec3> anchor;  // in the parent's rectangle: -1 left/bottom, 0 centre, 1 right/top
  std::optional<Vec3> pos;     // offset from the anchor point
  std::optional<Vec3> size;
  std::optional<Vec3> scale;
  std::optional<bool> fill;   // size becomes the parent's rectangle
  std::optional<bool> cover;  // size grows, keeping its shape, to cover the parent's rectangle
  std::optional<int> columns, rows;  // grid settings, for objects with a grid
  std::optional<Vec3> cell, spacing;
  // This rule with `over`'s settings put on top.
  PlaceRule merged(const PlaceRule& over) const;
};

// Where an object goes in each layout variant.
class Placement final : public Cloneable<Placement> {
 public:
  PlaceRule base;
  std::vector<std::pair<std::string, PlaceRule>> variants;
  PlaceRule ruleFor(std::string_view variant) const;
};

// The variant for a screen of `w` x `h` pixels (the first listed whose `from` the screen's shape
// reaches, else the last) and its world; without variants, the fixed `reference` size.
LayoutState chooseLayout(const std::vector<LayoutVariant>& variants, int w, int h, Vec3 reference);

// Places every object with a Placement (shown or hidden) for `state`, parents before children,
// and re-arranges the grids whose settings changed.
void applyLayout(Scene& scene, const LayoutState& state);

// Reads an anchor: "center", "left", "right", "top", "bottom", "top-left", "top-right",
// "bottom-left", "bottom-right".
std::optional<Vec3> anchorNamed(std::string_view name);

}  // namespace eng
