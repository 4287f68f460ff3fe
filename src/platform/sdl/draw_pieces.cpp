// Pictures drawn in pieces: their clear parts left out, their opaque middles unblended, and a
// picture that covers the view left out beneath the opaque middles drawn over it.
#include <algorithm>
#include <cmath>

#include "platform/sdl/draw.h"
#include "platform/sdl/draw_util.h"

namespace eng::sdl {

void SceneDrawer::drawPieces(SDL_Texture* tex, const PictureShape& shape, const SDL_FRect& dst,
                             int tw, int th, SDL_RendererFlip flip, bool opaqueTint) {
  // Where a column or row of the picture lands on screen (mirrored when it is flipped).
  const float kx = dst.w / static_cast<float>(tw), ky = dst.h / static_cast<float>(th);
  auto atX = [&](int x) {
    return dst.x + static_cast<float>((flip & SDL_FLIP_HORIZONTAL) ? tw - x : x) * kx;
  };
  auto atY = [&](int y) {
    return dst.y + static_cast<float>((flip & SDL_FLIP_VERTICAL) ? th - y : y) * ky;
  };
  auto copy = [&](int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    const SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
    const float ax = atX(x0), bx = atX(x1), ay = atY(y0), by = atY(y1);
    const SDL_FRect to{std::min(ax, bx), std::min(ay, by), std::fabs(bx - ax), std::fabs(by - ay)};
    SDL_RenderCopyExF(r_, tex, &src, &to, 0, nullptr, flip);
  };
  // The clear parts are left out (blending them changes nothing); the rest is drawn in up to
  // five pieces around the inner rectangle, which is left out too when clear, or drawn without
  // blending when opaque and drawn at full opacity.
  const SDL_Rect& v = shape.visible;
  const SDL_Rect& in = shape.inner;
  const int vx1 = v.x + v.w, vy1 = v.y + v.h;
  if (SDL_RectEmpty(&in)) {
    copy(v.x, v.y, vx1, vy1);
    return;
  }
  const int ix1 = in.x + in.w, iy1 = in.y + in.h;
  copy(v.x, v.y, vx1, in.y);
  copy(v.x, in.y, in.x, iy1);
  copy(ix1, in.y, vx1, iy1);
  copy(v.x, iy1, vx1, vy1);
  if (shape.innerOpaque) {
    SDL_BlendMode was = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &was);
    if (opaqueTint) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    copy(in.x, in.y, ix1, iy1);
    SDL_SetTextureBlendMode(tex, was);
  }
}

void SceneDrawer::drawAround(SDL_Texture* tex, const SDL_FRect& dst, const SDL_Rect* holes,
                             int holeCount) {
  // The picture's rectangle is cut around each hole in turn (above, below, left and right of
  // it); the pieces that meet no further hole are drawn. Too many pieces: the rest are drawn
  // whole, holes and all (what lies there is drawn over all the same).
  struct Piece {
    SDL_Rect r;
    int next;
  };
  constexpr int kPieces = 256;
  Piece stack[kPieces];
  int n = 0;
  stack[n++] = {{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                 static_cast<int>(dst.h)},
                0};
  while (n > 0) {
    const Piece piece = stack[--n];
    int j = piece.next;
    SDL_Rect cut{};
    while (j < holeCount && !SDL_IntersectRect(&piece.r, &holes[j], &cut)) ++j;
    if (j == holeCount || n + 4 > kPieces) {
      const SDL_Rect src{piece.r.x - static_cast<int>(dst.x), piece.r.y - static_cast<int>(dst.y),
                         piece.r.w, piece.r.h};
      const SDL_FRect to{static_cast<float>(piece.r.x), static_cast<float>(piece.r.y),
                         static_cast<float>(piece.r.w), static_cast<float>(piece.r.h)};
      SDL_RenderCopyF(r_, tex, &src, &to);
      continue;
    }
    const SDL_Rect& r = piece.r;
    const SDL_Rect parts[4] = {{r.x, r.y, r.w, cut.y - r.y},
                               {r.x, cut.y + cut.h, r.w, r.y + r.h - cut.y - cut.h},
                               {r.x, cut.y, cut.x - r.x, cut.h},
                               {cut.x + cut.w, cut.y, r.x + r.w - cut.x - cut.w, cut.h}};
    for (const SDL_Rect& part : parts)
      if (part.w > 0 && part.h > 0) stack[n++] = {part, j + 1};
  }
}

bool SceneDrawer::solidHole(const GameObject& o, const View& view, double t, SDL_Rect& out) {
  const auto* img = o.get<Image>();
  if (!img || !img->picture || toSdl(img->color).a != 255) return false;
  const std::string& path = img->picture->path.native();
  const PictureShape* shape = pictures_.shape(path);
  SDL_Texture* tex = pictures_.held(path);
  if (!shape || !tex || !shape->innerOpaque || SDL_RectEmpty(&shape->inner)) return false;
  const Placed p = place(o, t, presses_, rest_);
  if (p.w == 0 || p.h == 0 || p.turn != 0) return false;
  // Where drawPieces puts the picture's opaque middle, to whole pixels inside it.
  SDL_FRect dst = pictureRect(*img, tex, view, p);
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (std::fabs(dst.w - static_cast<float>(tw)) < 0.5f &&
      std::fabs(dst.h - static_cast<float>(th)) < 0.5f)
    dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(tw), static_cast<float>(th)};
  const float kx = dst.w / static_cast<float>(tw), ky = dst.h / static_cast<float>(th);
  const SDL_Rect& in = shape->inner;
  float x0 = dst.x + static_cast<float>(in.x) * kx,
        x1 = dst.x + static_cast<float>(in.x + in.w) * kx;
  float y0 = dst.y + static_cast<float>(in.y) * ky,
        y1 = dst.y + static_cast<float>(in.y + in.h) * ky;
  if (p.w < 0) {
    x0 = dst.x + dst.w - (x1 - dst.x);
    x1 = x0 + static_cast<float>(in.w) * kx;
  }
  if (p.h < 0) {
    y0 = dst.y + dst.h - (y1 - dst.y);
    y1 = y0 + static_cast<float>(in.h) * ky;
  }
  const int l = static_cast<int>(std::ceil(x0)), tp = static_cast<int>(std::ceil(y0));
  const int r = static_cast<int>(std::floor(x1)), b = static_cast<int>(std::floor(y1));
  if (r - l < 8 || b - tp < 8) return false;
  out = {l, tp, r - l, b - tp};
  return true;
}

}  // namespace eng::sdl
