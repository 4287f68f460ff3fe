#include "frontend/dump.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/numbers.h"
#include "platform/scene/elements.h"

namespace frontend {

namespace {

using eng::roundForJson;

nlohmann::ordered_json vecJson(eng::Vec3 v) {
  return {roundForJson(v.x), roundForJson(v.y), roundForJson(v.z)};
}
nlohmann::ordered_json colorJson(eng::Color c) {
  return {roundForJson(c.r), roundForJson(c.g), roundForJson(c.b), roundForJson(c.a)};
}

}  // namespace

std::string dumpObject(const eng::GameObject* o, const eng::View* view) {
  if (!o) return "null";
  nlohmann::ordered_json j;
  j["name"] = o->name();
  j["tag"] = o->tag();
  j["active"] = o->activeSelf();
  j["activeInHierarchy"] = o->activeInHierarchy();
  const auto* text = o->get<eng::Text>();
  j["text"] = text ? nlohmann::ordered_json(text->text) : nullptr;
  j["textColor"] = text ? colorJson(text->color) : nullptr;
  const auto* image = o->get<eng::Image>();
  j["image"] = image && image->picture ? nlohmann::ordered_json(image->picture->name) : nullptr;
  j["imageColor"] = image ? colorJson(image->color) : nullptr;
  j["localPosition"] = vecJson(o->localPosition());
  j["position"] = vecJson(o->position());
  j["scale"] = vecJson(o->localScale());
  if (const auto* a = o->get<eng::Animation>())
    j["anim"] = {{"an", a->an}, {"speed", roundForJson(a->speed)}, {"enabled", a->enabled}};
  else
    j["anim"] = nullptr;
  j["childCount"] = o->childCount();
  const auto rect = view ? view->rectOf(*o) : std::nullopt;
  if (rect) {
    auto tenth = [](float v) { return std::round(static_cast<double>(v) * 10) / 10; };
    j["rect"] = {tenth((*rect)[0]), tenth((*rect)[1]), tenth((*rect)[2]), tenth((*rect)[3])};
  } else {
    j["rect"] = nullptr;
  }
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace frontend
