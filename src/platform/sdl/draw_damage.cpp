// What the drawer redraws: the picture of the frame before kept, and the regions where this
// frame's objects differ from that frame's (matched by object id, each with a fingerprint of how
// and where it is drawn).
#include <algorithm>
#include <functional>

#include "platform/sdl/draw.h"
#include "platform/sdl/draw_util.h"

namespace eng::sdl {

bool SceneDrawer::keepPicture(bool& fresh) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r_, &w, &h);
  if (w <= 0 || h <= 0) return false;  // nothing to keep yet (a window shrunk to nothing)
  if (keeping_ == Keeping::None) return false;
  if (keeping_ == Keeping::Screen) {
    if (w != keptW_ || h != keptH_) fresh = true;
    keptW_ = w;
    keptH_ = h;
    return true;
  }
  if (kept_ && w == keptW_ && h == keptH_) return true;
  if (kept_) SDL_DestroyTexture(kept_);
  kept_ = nullptr;
  if (SDL_RenderTargetSupported(r_))
    kept_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!kept_) {
    keeping_ = Keeping::None;  // drawn straight to the screen, whole, every frame
    return false;
  }
  // Copied to the screen pixel for pixel, in one piece and without smoothing.
  SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(kept_, SDL_ScaleModeNearest);
  keptW_ = w;
  keptH_ = h;
  fresh = true;
  return true;
}

void SceneDrawer::Regions::add(const SDL_Rect& r) {
  if (SDL_RectEmpty(&r)) return;
  for (int i = 0; i < count; ++i)
    if (SDL_HasIntersection(&rects[i], &r)) {
      SDL_UnionRect(&rects[i], &r, &rects[i]);
      return;
    }
  if (count < kMax)
    rects[count++] = r;
  else
    SDL_UnionRect(&rects[kMax - 1], &r, &rects[kMax - 1]);
}

std::uint64_t SceneDrawer::stateOf(const GameObject& o, const Placed& p, const View& view) {
  Fnv h;
  for (float f : {p.centre.x, p.centre.y, p.w, p.h, p.turn, p.scale}) h.mixf(f);
  if (const auto* img = o.get<Image>()) {
    h.mix(reinterpret_cast<std::uintptr_t>(img->picture.get()) ^ (img->stretch ? 1u : 0u));
    for (float f : {img->color.r, img->color.g, img->color.b, img->color.a}) h.mixf(f);
    // A picture that becomes a texture shows where nothing was drawn before.
    if (img->picture)
      h.mix(reinterpret_cast<std::uintptr_t>(pictures_.held(img->picture->path.native())));
    h.mix(presses_ && presses_->pressed(o) ? 1 : 0);
  }
  if (const auto* txt = o.get<Text>()) {
    h.mix(std::hash<std::string>{}(shownText(o, *txt)) ^ static_cast<std::uint64_t>(txt->align));
    for (float f : {txt->color.r, txt->color.g, txt->color.b, txt->color.a, txt->fontSize})
      h.mixf(f);
    const Vec3 ls = o.lossyScale();
    for (float f : {o.size().x * ls.x, o.size().y * ls.y}) h.mixf(f);
  }
  h.mixf(view.scale);
  return h.value;
}

void SceneDrawer::dirtyRegions(Regions& dirty, bool& whole) {
  // Objects found in both frames are matched by their ids (sorted copies of both lists, so that
  // nothing is looked up one by one): one that changed how it is drawn is drawn again where it
  // was and where it is; one that came or went, where it is or was.
  byObject_.assign(drawn_.begin(), drawn_.end());
  lastByObject_.assign(lastDrawn_.begin(), lastDrawn_.end());
  auto byId = [](const Drawn& a, const Drawn& b) { return a.id < b.id; };
  std::sort(byObject_.begin(), byObject_.end(), byId);
  std::sort(lastByObject_.begin(), lastByObject_.end(), byId);
  std::size_t i = 0, j = 0, common = 0;
  while (i < byObject_.size() || j < lastByObject_.size()) {
    if (j == lastByObject_.size() ||
        (i < byObject_.size() && byObject_[i].id < lastByObject_[j].id)) {
      dirty.add(byObject_[i++].rect);
    } else if (i == byObject_.size() || lastByObject_[j].id < byObject_[i].id) {
      dirty.add(lastByObject_[j++].rect);
    } else {
      if (byObject_[i].state != lastByObject_[j].state) {
        dirty.add(byObject_[i].rect);
        dirty.add(lastByObject_[j].rect);
      }
      ++common;
      ++i;
      ++j;
    }
  }
  // Objects in both frames that changed places in the drawing order are drawn whole: what lies
  // in front of what changed where they overlap.
  if (common == drawn_.size() && common == lastDrawn_.size()) {
    for (std::size_t k = 0; k < common; ++k)
      if (drawn_[k].id != lastDrawn_[k].id) whole = true;
  } else if (common > 0) {
    std::size_t a = 0, b = 0;
    auto inLast = [&](std::uint64_t id) {
      return std::binary_search(lastByObject_.begin(), lastByObject_.end(),
                                Drawn{nullptr, id, 0, {}}, byId);
    };
    auto inNow = [&](std::uint64_t id) {
      return std::binary_search(byObject_.begin(), byObject_.end(), Drawn{nullptr, id, 0, {}},
                                byId);
    };
    for (;;) {
      while (a < drawn_.size() && !inLast(drawn_[a].id)) ++a;
      while (b < lastDrawn_.size() && !inNow(lastDrawn_[b].id)) ++b;
      if (a == drawn_.size() || b == lastDrawn_.size()) break;
      if (drawn_[a++].id != lastDrawn_[b++].id) {
        whole = true;
        break;
      }
    }
  }
}

}  // namespace eng::sdl
