#include "platform/sdl/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/scene/elements.h"
#include "platform/sdl/draw_util.h"

namespace eng::sdl {

namespace {

// A texture drawn at its own size on whole pixels is copied unfiltered (the same pixels, and a
// software rasteriser's cheapest copy); one drawn scaled or turned is smoothed.
void filterFor(SDL_Texture* tex, bool ownSize) {
  const SDL_ScaleMode want = ownSize ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  SDL_ScaleMode now = want;
  if (SDL_GetTextureScaleMode(tex, &now) != 0 || now != want) SDL_SetTextureScaleMode(tex, want);
}

// Whether what is drawn on the output stays there from one frame to the next: SDL's software
// renderer draws into a surface of its own, and Mesa's software OpenGL on X11 draws into a back
// buffer of its own that presenting copies to the window and leaves as it was. Other OpenGL
// drivers may hand back any buffer after presenting.
bool outputKeepsPicture(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return false;
  if (std::strcmp(info.name, "software") == 0) return true;
  const char* video = SDL_GetCurrentVideoDriver();
  if (std::strncmp(info.name, "opengl", 6) != 0 || !video || std::strcmp(video, "x11") != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;
  return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe"));
}

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* r, const Fonts& fonts, std::size_t textureBudget)
    : r_(r), fonts_(fonts), pictures_(r, textureBudget) {
  // A renderer that samples a picture at each pixel draws its pieces as it draws it whole; SDL's
  // software renderer moves each piece to whole pixels on its own. (Not yet in the browser,
  // whose frames are checked in tests of their own.)
#ifndef __EMSCRIPTEN__
  SDL_RendererInfo info{};
  pieces_ = SDL_GetRendererInfo(r, &info) == 0 && info.name && std::strcmp(info.name, "software");
#endif
#ifdef __EMSCRIPTEN__
  keeping_ = Keeping::None;
#else
  keeping_ = outputKeepsPicture(r) ? Keeping::Screen : Keeping::Target;
#endif
  // Room for every object a screen draws, taken once.
  for (auto* v : {&drawn_, &lastDrawn_, &byObject_, &lastByObject_}) v->reserve(1024);
}

SceneDrawer::~SceneDrawer() {
  for (auto& [k, l] : layouts_) forget(l);
  if (kept_) SDL_DestroyTexture(kept_);
}

SDL_Rect SceneDrawer::bounds(const GameObject& o, const View& view, const Placed& p) {
  // Half extents about the centre (x0, y0 to x1, y1), before the turn.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  if (const auto* img = o.get<Image>();
      img && img->picture && img->color.a > 0 && p.w != 0 && p.h != 0) {
    x1 = std::fabs(p.w) * view.scale / 2;
    y1 = std::fabs(p.h) * view.scale / 2;
    x0 = -x1;
    y0 = -y1;
    any = true;
  }
  int px = 0;
  if (const Layout* l = textLayout(o, view, &px)) {
    const float a = p.scale;
    const float rim = l->rim * a;
    const float left = -l->w / 2, top = -l->h / 2;
    const float tx0 = (left + l->x0) * a - rim, tx1 = (left + l->x1) * a + rim;
    const float ty0 = (top + l->y0) * a - rim, ty1 = (top + l->y1) * a + rim;
    x0 = any ? std::min(x0, tx0) : tx0;
    y0 = any ? std::min(y0, ty0) : ty0;
    x1 = any ? std::max(x1, tx1) : tx1;
    y1 = any ? std::max(y1, ty1) : ty1;
    any = true;
  }
  if (!any) return {};
  if (std::fmod(std::fabs(p.turn), 360.0f) != 0) {
    // Turned: the circle any turn stays inside.
    const float r = std::sqrt(std::max(x0 * x0, x1 * x1) + std::max(y0 * y0, y1 * y1));
    x0 = y0 = -r;
    x1 = y1 = r;
  }
  // Smoothed edges reach a pixel past the exact rectangle.
  const float cx = view.toPixelX(p.centre.x), cy = view.toPixelY(p.centre.y);
  const int l = static_cast<int>(std::floor(cx + x0)) - 2,
            t = static_cast<int>(std::floor(cy + y0)) - 2;
  const int r = static_cast<int>(std::ceil(cx + x1)) + 2,
            b = static_cast<int>(std::ceil(cy + y1)) + 2;
  return {l, t, r - l, b - t};
}

int SceneDrawer::coverIndex(const Scene& scene, const View& view, double t, const SDL_Rect& area,
                            const GameObject** coverer) {
  int index = 0, cover = -1;  // none yet
  if (coverer) *coverer = nullptr;
  // Pictures whose box fills the view but that are not decoded yet (a new page's background).
  struct Candidate {
    int index = 0;
    const GameObject* o = nullptr;
    const std::string* path = nullptr;
  };
  constexpr int kCandidates = 4;
  Candidate waiting[kCandidates];
  int waitingCount = 0;
  auto fills = [&](float x, float y, float w, float h) {
    return x <= static_cast<float>(area.x) && y <= static_cast<float>(area.y) &&
           x + w >= static_cast<float>(area.x + area.w) &&
           y + h >= static_cast<float>(area.y + area.h);
  };
  scene.forEach([&](GameObject& o) {
    const int i = index++;
    if (o.destroyPending() || !o.activeInHierarchy()) return true;
    const auto* img = o.get<Image>();
    if (!img || !img->picture || toSdl(img->color).a != 255) return true;
    const std::string& path = img->picture->path.native();
    const Placed p = place(o, t, presses_, rest_);
    if (p.w == 0 || p.h == 0 || std::fmod(std::fabs(p.turn), 360.0f) != 0) return true;
    SDL_Texture* tex = pictures_.opaque(path);
    if (!tex) {
      const float w = std::fabs(p.w) * view.scale, h = std::fabs(p.h) * view.scale;
      if (!pictures_.held(path) && waitingCount < kCandidates &&
          fills(view.toPixelX(p.centre.x) - w / 2, view.toPixelY(p.centre.y) - h / 2, w, h))
        waiting[waitingCount++] = {i, &o, &path};
      return true;
    }
    const SDL_FRect r = pictureRect(*img, tex, view, p);
    if (fills(r.x, r.y, r.w, r.h)) {
      cover = i;
      if (coverer) *coverer = &o;
    }
    return true;
  });
  // Such a picture in front of the cover is decoded at once, the frontmost first: drawn without
  // it, a frame would show what lies beneath, and the next one all of it again. One that turns
  // out opaque hides the rest.
  for (int k = waitingCount - 1; k >= 0 && waiting[k].index > cover; --k) {
    const Candidate& c = waiting[k];
    SDL_Texture* tex = pictures_.pictureNow(*c.path);
    if (!tex || !pictures_.opaque(*c.path)) continue;
    const auto* img = c.o->get<Image>();
    const SDL_FRect r = pictureRect(*img, tex, view, place(*c.o, t, presses_, rest_));
    if (fills(r.x, r.y, r.w, r.h)) {
      cover = c.index;
      if (coverer) *coverer = c.o;
      break;
    }
  }
  return std::max(cover, 0);
}

void SceneDrawer::drawObject(const GameObject& o, const View& view, double t, const SDL_Rect* only,
                             const SDL_Rect* holes, int holeCount) {
  const auto* img = o.get<Image>();
  const auto* txt = o.get<Text>();
  if (!img && !txt) return;
  const Placed p = place(o, t, presses_, rest_);
  if (only) {
    const SDL_Rect b = bounds(o, view, p);
    if (!SDL_HasIntersection(&b, only)) return;
  }
  const float cx = view.toPixelX(p.centre.x), cy = view.toPixelY(p.centre.y);
  const double angle = -p.turn;  // SDL turns clockwise on a y-down screen
  if (img && img->picture && img->color.a > 0 && p.w != 0 && p.h != 0) {
    if (SDL_Texture* tex = pictures_.picture(img->picture->path.native())) {
      Color tint = img->color;
      if (presses_ && presses_->pressed(o))
        tint = {tint.r * kPressedShade, tint.g * kPressedShade, tint.b * kPressedShade, tint.a};
      const SDL_Color c = toSdl(tint);
      SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(tex, c.a);
      // An opaque picture drawn opaque replaces what lies beneath: blending it would give the
      // same pixels for the cost of reading them first.
      SDL_SetTextureBlendMode(tex, c.a == 255 && pictures_.opaque(img->picture->path.native())
                                       ? SDL_BLENDMODE_NONE
                                       : SDL_BLENDMODE_BLEND);
      SDL_FRect dst = pictureRect(*img, tex, view, p);
      int tw = 0, th = 0;
      SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
      // At its own size, unturned (a background made for the screen, most controls at the size
      // they were made for): on whole pixels, unfiltered.
      const bool own = angle == 0 && std::fabs(dst.w - static_cast<float>(tw)) < 0.5f &&
                       std::fabs(dst.h - static_cast<float>(th)) < 0.5f;
      if (own)
        dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(tw),
               static_cast<float>(th)};
      filterFor(tex, own);
      const int flip = (p.w < 0 ? SDL_FLIP_HORIZONTAL : 0) | (p.h < 0 ? SDL_FLIP_VERTICAL : 0);
      const PictureShape* shape =
          pieces_ && angle == 0 ? pictures_.shape(img->picture->path.native()) : nullptr;
      if (shape)
        drawPieces(tex, *shape, dst, tw, th, static_cast<SDL_RendererFlip>(flip), c.a == 255);
      else if (holeCount > 0 && own && flip == 0 && c.a == 255 &&
               pictures_.opaque(img->picture->path.native()))
        drawAround(tex, dst, holes, holeCount);
      else
        SDL_RenderCopyExF(r_, tex, nullptr, &dst, angle, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
  }
  int px = 0;
  if (const Layout* l = textLayout(o, view, &px); l && l->tex) {
    const float a = p.scale;
    SDL_FRect dst{cx + (-l->w / 2 + l->texX) * a, cy + (-l->h / 2 + l->texY) * a,
                  static_cast<float>(l->texW) * a, static_cast<float>(l->texH) * a};
    const bool own = a == 1 && angle == 0;
    if (own) {
      // At its own size: on whole pixels, copied as it was made.
      dst.x = std::round(dst.x);
      dst.y = std::round(dst.y);
    }
    filterFor(l->tex, own);
    const SDL_FPoint pivot{cx - dst.x, cy - dst.y};
    SDL_RenderCopyExF(r_, l->tex, nullptr, &dst, angle, &pivot, SDL_FLIP_NONE);
  }
}

void SceneDrawer::draw(const Scene& scene, const View& view, double t) {
  ++frame_;
  pictures_.beginFrame(frame_);
  pictures_.takeArrivals();  // a picture that arrives changes its objects' state (below)
  bool fresh = false;
  const bool kept = keepPicture(fresh);
  const SDL_Rect area = viewArea(view);
  // Whatever comes before an opaque picture that covers the whole view cannot be seen: it is
  // neither drawn nor kept (a screen left open beneath the one shown).
  const GameObject* coverObject = nullptr;
  const int cover = coverIndex(scene, view, t, area, &coverObject);
  // Every object drawn, in drawing order, with how it is drawn and where.
  drawn_.clear();
  int index = 0;
  scene.forEach([&](GameObject& o) {
    if (index++ < cover) return true;
    if (o.destroyPending() || !o.activeInHierarchy() || !drawsSomething(o)) return true;
    // On screen, whether drawn again or kept: its picture is in use.
    if (const auto* img = o.get<Image>(); img && img->picture)
      pictures_.touch(img->picture->path.native());
    const Placed p = place(o, t, presses_, rest_);
    drawn_.push_back({&o, o.ref().id(), stateOf(o, p, view), bounds(o, view, p)});
    return true;
  });
  const bool sameView = view.scale == lastView_.scale && view.left == lastView_.left &&
                        view.top == lastView_.top && view.pixelsW == lastView_.pixelsW &&
                        view.pixelsH == lastView_.pixelsH;
  // Drawn whole: the first frame, a new view or output, a picture kept nowhere; otherwise only
  // where something changed since the frame before (nothing at all when nothing did).
  bool whole = !kept || whole_ || fresh || !sameView || !keptValid_;
  Regions dirty;
  if (!whole) dirtyRegions(dirty, whole);
  if (!whole) {
    // A change that covers most of the view is drawn whole: clipping it saves nothing.
    long long covered = 0;
    for (int i = 0; i < dirty.count; ++i) {
      SDL_Rect clip{};
      if (SDL_IntersectRect(&dirty.rects[i], &area, &clip))
        covered += static_cast<long long>(clip.w) * clip.h;
    }
    if (covered * 4 > static_cast<long long>(area.w) * area.h * 3) whole = true;
  }
  // Pictures the scene shows soon are decoded ahead, but not in the frames just after one drawn
  // whole (a new page): there the decoding would share the cores with drawing that frame and
  // with making the page's own pictures textures. Those already held are kept meanwhile.
  if (whole) lastWholeFrame_ = frame_;
  const bool settled = frame_ > lastWholeFrame_ + kSettleFrames;
  for (const auto& p : scene.picturesSoon())
    if (p) {
      if (settled)
        pictures_.prefetch(p->path.native());
      else
        pictures_.touch(p->path.native());
    }
  const bool intoTarget = kept && keeping_ == Keeping::Target;
  if (intoTarget) SDL_SetRenderTarget(r_, kept_);
  // The view is black where nothing is drawn, unless an opaque picture drawn first covers all of
  // it (replacing every pixel beneath it).
  const bool coverFirst = coverObject && !drawn_.empty() && drawn_.front().o == coverObject;
  if (whole) {
    SDL_RenderSetClipRect(r_, nullptr);
    // The bars are cleared; with no bars and such a picture, the clear would only be drawn over
    // (a browser's graphics are cleared each frame all the same: there it tells a tiled GPU
    // that nothing of the frame before is needed).
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(r_, &outW, &outH);
    if (!coverFirst || keeping_ == Keeping::None || area.x > 0 || area.y > 0 ||
        area.x + area.w < outW || area.y + area.h < outH) {
      SDL_SetRenderDrawColor(r_, 12, 14, 22, 255);
      SDL_RenderClear(r_);
    }
    dirty.count = 1;
    dirty.rects[0] = area;
    pictures_.holdRequests();
    ++wholeFrames_;
  } else {
    ++partialFrames_;
  }
  for (int i = 0; i < dirty.count; ++i) {
    SDL_Rect clip{};
    if (!SDL_IntersectRect(&dirty.rects[i], &area, &clip)) continue;
    SDL_RenderSetClipRect(r_, &clip);
    if (!coverFirst) {
      SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
      SDL_RenderFillRect(r_, &clip);
    }
    // Beneath the opaque middles of the pictures drawn over it, the picture that covers the
    // view is not drawn: they replace every pixel there.
    int holeCount = 0;
    if (coverFirst && pieces_)
      for (std::size_t k = 1; k < drawn_.size() && holeCount < kHoles; ++k)
        if (SDL_HasIntersection(&drawn_[k].rect, &clip) &&
            solidHole(*drawn_[k].o, view, t, holes_[holeCount]))
          ++holeCount;
    for (std::size_t k = 0; k < drawn_.size(); ++k) {
      const Drawn& d = drawn_[k];
      if (whole || SDL_HasIntersection(&d.rect, &clip))
        drawObject(*d.o, view, t, nullptr, k == 0 ? holes_ : nullptr, k == 0 ? holeCount : 0);
    }
  }
  SDL_RenderSetClipRect(r_, nullptr);
  if (intoTarget) {
    SDL_SetRenderTarget(r_, nullptr);
    SDL_RenderCopy(r_, kept_, nullptr, nullptr);
  }
  keptValid_ = kept;
  std::swap(lastDrawn_, drawn_);
  lastView_ = view;
  whole_ = false;
  pictures_.endFrame();
  pictures_.takeArrivals();  // decoded within this frame: drawn in it
  // Texts not drawn for a while are let go (closed panels, other pages, the names of the
  // animals touched before): a text that comes back is laid out again, in well under a
  // millisecond.
  if (frame_ % 32 == 0)
    for (auto it = layouts_.begin(); it != layouts_.end();) {
      if (frame_ - it->second.used > kTextFrames) {
        forget(it->second);
        it = layouts_.erase(it);
      } else {
        ++it;
      }
    }
}

std::vector<std::string> SceneDrawer::picturesDrawn() const {
  std::vector<std::string> out;
  const SDL_Rect area = viewArea(lastView_);
  for (const Drawn& d : lastDrawn_) {
    const auto* img = d.o->get<Image>();
    if (!img || !img->picture || img->color.a <= 0 || !SDL_HasIntersection(&d.rect, &area))
      continue;
    std::string path = img->picture->path.native();
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
  }
  return out;
}

bool SceneDrawer::animating(const Scene& scene, const View& view, double t) {
  const int cover = coverIndex(scene, view, t, viewArea(view));
  bool any = false;
  int index = 0;
  scene.forEach([&](GameObject& o) {
    if (index++ < cover) return true;
    if (!o.get<Animation>() || o.destroyPending() || !o.activeInHierarchy()) return true;
    if (!animationAt(o, t, rest_).moving) return true;
    // Something drawn must move with it: the object or one of its children.
    bool drawn = drawsSomething(o);
    for (std::size_t i = 0; !drawn && i < o.childCount(); ++i)
      drawn = o.child(i)->activeSelf() && drawsSomething(*o.child(i));
    any = drawn;
    return !any;
  });
  return any;
}

std::uint64_t SceneDrawer::fingerprint(const Scene& scene) {
  Fnv h;
  scene.forEach([&](GameObject& o) {
    if (o.destroyPending() || !o.activeInHierarchy()) return true;
    const auto* img = o.get<Image>();
    const auto* txt = o.get<Text>();
    if (!img && !txt) return true;
    h.mix(reinterpret_cast<std::uintptr_t>(&o));
    const Vec3 p = o.position(), s = scaled(o.size(), o.lossyScale());
    for (float f : {p.x, p.y, s.x, s.y, o.rotation()}) h.mixf(f);
    if (img) {
      h.mix(reinterpret_cast<std::uintptr_t>(img->picture.get()) ^ (img->stretch ? 1u : 0u));
      for (float f : {img->color.r, img->color.g, img->color.b, img->color.a}) h.mixf(f);
    }
    if (txt) {
      h.mix(std::hash<std::string>{}(shownText(o, *txt)) ^ static_cast<std::uint64_t>(txt->align));
      for (float f : {txt->color.r, txt->color.g, txt->color.b, txt->color.a, txt->fontSize})
        h.mixf(f);
    }
    return true;
  });
  return h.value;
}

}  // namespace eng::sdl
