// Loads a scene from its JSON file: objects with their transforms, elements and bindings,
// templates, and audio sources. Game components are made by loaders registered by type name.
//
// clang-format off
// File format (all members optional unless noted):
//   { "reference": [W, H],                 reference resolution of the layout
//     "audio": ["audio_src", ...],          audio sources, by name
//     "layouts": [{"name", "from": aspect, "frame": [w, h]}...],  layout variants, widest first
//     "objects": [OBJECT...], "templates": [OBJECT...] }
//   OBJECT: { "name": "X" (required), "tag", "active", "pos": [x, y], "size": [w, h],
//             "scale": [x, y, z] | k, "rot": degrees,
//             "text": {"text", "color", "size", "align": "left|center|right",
//                      "translations": {"CODE": "text", ...}},
//             "image": {"picture": resource name, "color", "stretch": bool},
//             "anim": {"an", "speed", "enabled", "style"},
//             "button": [ACTION...], "pointer": {"down": [ACTION...], "up": [ACTION...]},
//             "input": {"text", "max"},
//             "grid": {"columns", "rows", "cell": [w, h], "spacing": [x, y]},
//             "components": [{"type": "T", ...}], "children": [OBJECT...],
//             "anchor": "center|left|right|top|bottom|top-left|..." | [x, y],
//             "fill": true, "cover": true, "layout": {"VARIANT": PLACE, ...},
//             "swipe": {"left": [ACTION...], "right": [ACTION...]},
//             "modal": true | {"close": "Object", "over": "Object"} }  a panel that holds the
//             screen while open (platform/scene/modal.h), closed by that control, and only while the
//             object "over" is shown when one is given
//   PLACE: {"anchor", "pos", "size", "scale", "fill", "cover",
//           "grid": {"columns", "rows", "cell", "spacing"}}: what the object gets in that layout
//           variant (see layout.h); with an anchor, "pos" is the offset from that point of the
//           parent's rectangle (the world's for roots and parents without a size)
//   ACTION: {"call": "Op", "arg": "text", "on": "Object"} | {"show": "Object"} | {"hide": "Object"}
//           ("on" defaults to the object that holds the binding; names in a template may refer to
//           objects of the same template, which copies then refer to as their own)
//   colour: [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA"
// clang-format on
// Object names used as references must be unique in the file. Numbers are bounded: reference
// sizes 1..16384, input max 0..4096, grid columns and rows 0..1024, coordinates, sizes, scales,
// angles and colour parts within 1e7 of zero; beyond them the load fails naming the field.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/types.h"
#include "platform/scene/scene.h"
#include "platform/storage/json.h"

namespace eng {

// What a component loader may ask of the scene being loaded. Lookups that fail record an error
// that names the object and the reference; the load then fails.
class SceneLinker {
 public:
  virtual ~SceneLinker() = default;
  virtual GameObject* object(std::string_view name) = 0;       // live object, shown or hidden
  virtual const GameObject* templ(std::string_view name) = 0;  // template root
  virtual AudioSource* audio(std::string_view name) = 0;
  virtual PictureRef picture(std::string_view name) = 0;  // missing pictures are not errors
  virtual std::optional<Color> color(const JsonNode& n) = 0;
  virtual void error(std::string message) = 0;
  virtual Engine& engine() = 0;
};

class ComponentTypes {
 public:
  using Loader = std::function<std::unique_ptr<Component>(const JsonNode&, SceneLinker&)>;
  void add(std::string type, Loader loader) { loaders_[std::move(type)] = std::move(loader); }
  const Loader* find(std::string_view type) const;

 private:
  std::map<std::string, Loader, std::less<>> loaders_;
};

struct SceneInfo {
  int referenceWidth = 1920;
  int referenceHeight = 1080;
};

// Loads `file` into the engine's scene. On failure returns false and sets `error` to a message
// that names the file and, for a malformed file, the line and column.
bool loadScene(Engine& engine, const std::filesystem::path& file, const ComponentTypes& types,
               SceneInfo& info, std::string& error);

}  // namespace eng
