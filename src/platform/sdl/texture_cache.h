// The pictures the drawer shows, as textures. A picture becomes a texture once and stays while
// the pictures' bytes fit a budget; past it, the pictures drawn longest ago go first (never one
// in use in the latest frame). Pictures are decoded on a worker thread and appear once ready
// (the window), or when first asked for (screenshots), within a time budget a frame when there
// are no threads.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/storage/arrival.h"

namespace eng::sdl {

// Where a picture lets what lies behind it show, in its own pixels: the rectangle outside which
// every pixel is wholly clear, and inside it the largest rectangle whose pixels are all wholly
// clear or all wholly opaque (empty when none is worth drawing apart). Both keep a margin of two
// pixels from any pixel of another kind, so that a picture drawn smoothed samples the same
// kind of pixel all over each of them. A drawer need not draw the clear parts at all (blending
// them leaves what is beneath) and may draw the opaque one without blending.
struct PictureShape {
  SDL_Rect visible{};
  SDL_Rect inner{};
  bool innerOpaque = false;
};
// The shape of a decoded picture (of one with no alpha channel: all of it, opaque).
PictureShape shapeOf(SDL_Surface* s);

class TextureCache {
 public:
  // Pictures larger than this (in pixels) are not looked at for their shape: the backgrounds
  // and photographs are opaque, and the look would take longer than it saves.
  static constexpr int kMaxShapedPixels = 512 * 512;

 public:
  TextureCache(SDL_Renderer* r, std::size_t budget);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A new frame `frame` begins: pictures decoded meanwhile become textures.
  void beginFrame(std::uint64_t frame);
  // Lets go what the frame did not need: past the budget the least recently used, and every
  // picture not used for a long while.
  void endFrame();
  // The texture of the picture at `path` (null: not ready yet, or it cannot be read), counted
  // as used in this frame.
  SDL_Texture* picture(const std::string& path);
  // The texture of the picture at `path`, decoded now when it is neither held nor on its way
  // (a picture that fills the screen: waiting for it would show a frame without it).
  SDL_Texture* pictureNow(const std::string& path);
  // Pictures this frame asks the worker for wait until the next frame begins (a frame drawn
  // whole: decoding beside it would take the cores its drawing needs).
  void holdRequests() { holding_ = worker_.joinable(); }
  // Counts the picture at `path` as used in this frame if it is held (it stays on screen).
  void touch(const std::string& path);
  // The picture at `path` will likely be shown soon: it is decoded ahead on the worker (without
  // one, at most one such picture a frame, in a frame that decoded nothing else, when frames
  // have a decoding time budget) and, once held, kept as if in use. It does not hurry a pack
  // still arriving.
  void prefetch(const std::string& path);
  // Whether a picture became a texture since the latest call (what is shown changes).
  bool takeArrivals() {
    const bool a = arrivals_;
    arrivals_ = false;
    return a;
  }

  // The texture of the picture at `path` if it is held and has no pixel that lets anything
  // behind it show (else null); it does not count as used.
  SDL_Texture* opaque(const std::string& path) const {
    const auto it = textures_.find(path);
    return it != textures_.end() && it->second.opaque ? it->second.tex : nullptr;
  }
  // The shape of the picture at `path` if it is held and was looked at (else null).
  const PictureShape* shape(const std::string& path) const {
    const auto it = textures_.find(path);
    return it != textures_.end() && it->second.shaped ? &it->second.shape : nullptr;
  }
  // The texture of the picture at `path` if it is held (else null); it does not count as used.
  SDL_Texture* held(const std::string& path) const {
    const auto it = textures_.find(path);
    return it != textures_.end() ? it->second.tex : nullptr;
  }
  std::size_t count() const { return textures_.size(); }
  std::size_t bytes() const { return bytes_; }
  void setBackgroundDecoding(bool on);
  void adopt(const std::string& path, SDL_Surface* decoded);
  void setDecodeBudgetMs(double ms) { decodeBudgetMs_ = ms; }
  bool pending() const { return waiting_ > 0 || leftOut_ > 0; }
  void setArrival(PackArrival* arrival) { arrival_ = arrival; }

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    std::size_t bytes = 0;
    bool requested = false;  // handed to the worker, not back yet
    bool opaque = false;
    bool shaped = false;
    PictureShape shape;
    std::uint64_t used = 0;
  };
  void adoptDecoded();
  void decodeLoop();
  // Makes a texture of a decoded picture for `t` and counts its bytes.
  void makeTexture(Tex& t, SDL_Surface* s);
  void release(Tex& t);
  // Lets the pictures drawn longest ago go until the rest fit the budget.
  void trim();

  SDL_Renderer* r_;
  std::unordered_map<std::string, Tex> textures_;
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::uint64_t frame_ = 0;
  int waiting_ = 0;
  PackArrival* arrival_ = nullptr;
  int leftOut_ = 0;  // pictures not here yet or not decoded yet, in the latest frame
  double decodeBudgetMs_ = 0, decodedMs_ = 0;
  bool arrivals_ = false;
  // The decoding worker and its queues.
  std::thread worker_;
  // The pixel formats a decoded picture can have, made here on the game's thread before the
  // worker starts and held until the cache goes. SDL keeps one shared format object for each,
  // found under its own lock, which the sanitizer cannot see: a format first made on the worker
  // and then read here for a picture decoded at once looked like a race (and a run of the
  // thread sanitizer that always fails hides real races).
  std::vector<SDL_PixelFormat*> formats_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::string> todo_;
  std::vector<std::string> held_;  // asked for in a frame that holds its requests
  bool holding_ = false;
  std::deque<std::pair<std::string, SDL_Surface*>> done_;
  std::deque<std::pair<std::string, SDL_Surface*>> ready_;  // taken from done_ by the main thread
  bool quit_ = false;
};

}  // namespace eng::sdl
