#include "platform/sdl/texture_cache.h"

#include <algorithm>
#include <vector>

#include "platform/sdl/picture_file.h"

namespace eng::sdl {

TextureCache::TextureCache(SDL_Renderer* r, std::size_t budget) : r_(r), budget_(budget) {}

TextureCache::~TextureCache() {
  setBackgroundDecoding(false);
  for (auto& [k, t] : textures_) release(t);
  for (SDL_PixelFormat* f : formats_) SDL_FreeFormat(f);
}

void TextureCache::setBackgroundDecoding(bool on) {
  if (on == worker_.joinable()) return;
  if (on) {
    if (formats_.empty())
      for (Uint32 f : {SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGBA32,
                       SDL_PIXELFORMAT_ARGB32, SDL_PIXELFORMAT_BGRA32, SDL_PIXELFORMAT_ABGR32,
                       SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGBX8888,
                       SDL_PIXELFORMAT_BGRX8888})
        if (SDL_PixelFormat* held = SDL_AllocFormat(f)) formats_.push_back(held);
    quit_ = false;
    worker_ = std::thread([this] { decodeLoop(); });
    return;
  }
  {
    std::lock_guard lock(m_);
    quit_ = true;
  }
  cv_.notify_all();
  worker_.join();
  for (auto& [path, surface] : done_) SDL_FreeSurface(surface);
  done_.clear();
  todo_.clear();
}

void TextureCache::decodeLoop() {
  for (;;) {
    std::string path;
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return quit_ || !todo_.empty(); });
      if (quit_) return;
      path = std::move(todo_.front());
      todo_.pop_front();
    }
    SDL_Surface* s = loadPicture(path);
    // A picture of three bytes a pixel (the backgrounds, the photographs) is given four here,
    // as the texture takes it: made a texture on the game's thread, it is then only copied.
    if (s && s->format->BytesPerPixel == 3) {
      SDL_Surface* wide = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
      if (wide) {
        SDL_FreeSurface(s);
        s = wide;
      }
    }
    std::lock_guard lock(m_);
    done_.emplace_back(std::move(path), s);
  }
}

namespace {

// Whether every pixel of `s` is fully opaque. Most pictures have a clear pixel in their first
// row, so the scan usually stops at once; a picture with a palette counts as see-through.
bool fullyOpaque(SDL_Surface* s) {
  const SDL_PixelFormat* f = s->format;
  if (f->palette || SDL_HasColorKey(s)) return false;
  if (!f->Amask) return true;
  if (f->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    // The pitch is in bytes and may exceed the row's pixels, hence the step on a byte pointer.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & f->Amask) != f->Amask) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

// The largest rectangle of `w` x `h` cells where `ok(x, y)` holds, found row by row from the
// heights of the runs of such cells ending in each row (`heights` is `w` long, zeroed).
template <typename Ok>
SDL_Rect largestRect(int w, int h, std::vector<int>& heights, std::vector<int>& stack, Ok ok) {
  SDL_Rect best{};
  long long bestArea = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      heights[static_cast<std::size_t>(x)] =
          ok(x, y) ? heights[static_cast<std::size_t>(x)] + 1 : 0;
    stack.clear();
    for (int x = 0; x <= w; ++x) {
      const int hx = x < w ? heights[static_cast<std::size_t>(x)] : 0;
      while (!stack.empty() && heights[static_cast<std::size_t>(stack.back())] >= hx) {
        const int top = heights[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const long long area = static_cast<long long>(top) * (x - left);
        if (area > bestArea) {
          bestArea = area;
          best = {left, y - top + 1, x - left, top};
        }
      }
      stack.push_back(x);
    }
  }
  return best;
}

}  // namespace

PictureShape shapeOf(SDL_Surface* s) {
  PictureShape shape;
  shape.visible = {0, 0, s->w, s->h};
  const SDL_PixelFormat* f = s->format;
  if (!f->palette && !SDL_HasColorKey(s) && !f->Amask) {
    shape.inner = shape.visible;
    shape.innerOpaque = true;
    return shape;
  }
  if (f->palette || SDL_HasColorKey(s) || f->BytesPerPixel != 4 || SDL_LockSurface(s) != 0)
    return shape;  // drawn whole, blended
  const int w = s->w, h = s->h;
  auto alpha = [&](int x, int y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    return (row[x] & f->Amask) >> f->Ashift;
  };
  constexpr int kMargin = 2;
  int x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (alpha(x, y) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y + 1);
      }
  if (x0 >= x1) {
    shape.visible = {};  // wholly clear
  } else {
    x0 = std::max(0, x0 - kMargin);
    y0 = std::max(0, y0 - kMargin);
    x1 = std::min(w, x1 + kMargin);
    y1 = std::min(h, y1 + kMargin);
    shape.visible = {x0, y0, x1 - x0, y1 - y0};
    std::vector<int> heights(static_cast<std::size_t>(w), 0), stack;
    stack.reserve(static_cast<std::size_t>(w) + 1);
    const Uint32 full = f->Amask >> f->Ashift;
    auto within = [&](int x, int y) { return alpha(x + x0, y + y0); };
    SDL_Rect clear = largestRect(x1 - x0, y1 - y0, heights, stack,
                                 [&](int x, int y) { return within(x, y) == 0; });
    std::fill(heights.begin(), heights.end(), 0);
    SDL_Rect solid = largestRect(x1 - x0, y1 - y0, heights, stack,
                                 [&](int x, int y) { return within(x, y) == full; });
    auto shrink = [&](SDL_Rect r) {
      r = {r.x + x0 + kMargin, r.y + y0 + kMargin, r.w - 2 * kMargin, r.h - 2 * kMargin};
      return r.w > 0 && r.h > 0 ? r : SDL_Rect{};
    };
    clear = shrink(clear);
    solid = shrink(solid);
    // Skipping a clear pixel saves all its drawing, drawing an opaque one unblended about a
    // third of it.
    const long long clearArea = static_cast<long long>(clear.w) * clear.h,
                    solidArea = static_cast<long long>(solid.w) * solid.h;
    const bool useClear = clearArea * 3 >= solidArea;
    const SDL_Rect inner = useClear ? clear : solid;
    // Worth a few more pieces to draw only when it is a good part of the picture.
    const long long innerArea = useClear ? clearArea : solidArea;
    if (inner.w >= 8 && inner.h >= 8 &&
        innerArea * 8 >= static_cast<long long>(shape.visible.w) * shape.visible.h) {
      shape.inner = inner;
      shape.innerOpaque = !useClear;
    }
  }
  SDL_UnlockSurface(s);
  return shape;
}

void TextureCache::makeTexture(Tex& t, SDL_Surface* s) {
  release(t);
  if (!s) return;
  t.opaque = fullyOpaque(s);
  t.shaped = !t.opaque && s->w * s->h <= kMaxShapedPixels;
  if (t.shaped) t.shape = shapeOf(s);
  t.tex = SDL_CreateTextureFromSurface(r_, s);
  arrivals_ = true;
  if (t.tex) {
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    t.bytes = static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4;
    bytes_ += t.bytes;
  }
  SDL_FreeSurface(s);
}

void TextureCache::release(Tex& t) {
  if (t.tex) SDL_DestroyTexture(t.tex);
  t.tex = nullptr;
  bytes_ -= t.bytes;
  t.bytes = 0;
}

void TextureCache::adopt(const std::string& path, SDL_Surface* decoded) {
  makeTexture(textures_[path], decoded);
}

// Drops the least recently used textures until the budget is met; those stamped with the current
// frame are exempt, so the total may stay above it.
void TextureCache::trim() {
  while (bytes_ > budget_) {
    auto oldest = textures_.end();
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
      if (it->second.tex && it->second.used < frame_ &&
          (oldest == textures_.end() || it->second.used < oldest->second.used))
        oldest = it;
    if (oldest == textures_.end()) return;  // all of it is on screen now
    release(oldest->second);
    textures_.erase(oldest);
  }
}

void TextureCache::adoptDecoded() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(m_);
    if (done_.empty()) return;
    // Swapping keeps the lock short: the textures are then made without it.
    ready_.swap(done_);
  }
  for (auto& [path, surface] : ready_) {
    textures_[path].requested = false;
    --waiting_;
    adopt(path, surface);
  }
  ready_.clear();
}

void TextureCache::beginFrame(std::uint64_t frame) {
  frame_ = frame;
  leftOut_ = 0;
  decodedMs_ = 0;
  holding_ = false;
  if (!held_.empty()) {
    {
      std::lock_guard lock(m_);
      for (std::string& path : held_) todo_.push_back(std::move(path));
    }
    held_.clear();
    cv_.notify_one();
  }
  adoptDecoded();
}

void TextureCache::endFrame() {
  if (bytes_ > budget_) trim();
  // Pictures not drawn for a while are let go (pictures of other pages, closed panels).
  if (frame_ % 256 == 0) {
    for (auto it = textures_.begin(); it != textures_.end();) {
      // A picture last used at frame 1000 goes at frame 2048, the first multiple of 256 more than
      // 1024 later. One still with the worker stays, as its result is due here.
      if (!it->second.requested && frame_ - it->second.used > 1024) {
        release(it->second);
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void TextureCache::touch(const std::string& path) {
  if (auto it = textures_.find(path); it != textures_.end()) it->second.used = frame_;
}

void TextureCache::prefetch(const std::string& path) {
  if (auto it = textures_.find(path); it != textures_.end()) {
    it->second.used = frame_;
    return;
  }
  if (arrival_ && !arrival_->arrived(path)) return;
  if (worker_.joinable()) {
    Tex& t = textures_[path];
    t.used = frame_;
    t.requested = true;
    ++waiting_;
    {
      std::lock_guard lock(m_);
      todo_.push_back(path);
    }
    cv_.notify_one();
    return;
  }
  // Without a worker: only where frames keep to a decoding budget (a screenshot decodes what
  // it shows when it asks), and only in a frame that has decoded nothing yet.
  if (decodeBudgetMs_ <= 0 || decodedMs_ > 0) return;
  const std::uint64_t t0 = SDL_GetPerformanceCounter();
  Tex& t = textures_[path];
  t.used = frame_;
  makeTexture(t, loadPicture(path));
  decodedMs_ += static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                static_cast<double>(SDL_GetPerformanceFrequency());
}

SDL_Texture* TextureCache::pictureNow(const std::string& path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second.tex;  // held, or on its way from the worker
  if (arrival_ && !arrival_->arrived(path)) return nullptr;
  Tex& t = textures_[path];
  t.used = frame_;
  makeTexture(t, loadPicture(path));
  return t.tex;
}

SDL_Texture* TextureCache::picture(const std::string& path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) {
    it->second.used = frame_;
    return it->second.tex;
  }
  if (arrival_ && !arrival_->arrived(path)) {
    arrival_->hurry(path);
    ++leftOut_;
    return nullptr;
  }
  if (!worker_.joinable() && decodeBudgetMs_ > 0 && decodedMs_ >= decodeBudgetMs_) {
    ++leftOut_;
    return nullptr;
  }
  Tex& t = textures_[path];
  t.used = frame_;
  if (worker_.joinable()) {
    t.requested = true;
    ++waiting_;
    if (holding_) {
      held_.push_back(path);
      return nullptr;
    }
    {
      std::lock_guard lock(m_);
      todo_.push_back(path);
    }
    cv_.notify_one();
    return nullptr;
  }
  const std::uint64_t t0 = SDL_GetPerformanceCounter();
  makeTexture(t, loadPicture(path));
  decodedMs_ += static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                static_cast<double>(SDL_GetPerformanceFrequency());
  return t.tex;  // a picture that cannot be read is not tried again
}

}  // namespace eng::sdl
