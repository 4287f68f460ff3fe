// Draws the scene with an SDL renderer: every object active in the hierarchy, back to front
// (scene order), with its picture (tinted, turned, fitted inside its box and centred with its
// proportions kept, or stretched to the box when the image says so) and its text (laid out by
// platform/text/text_layout.h, measured and shaped with HarfBuzz through SDL_ttf, colour markup
// drawn in colour). Animations ("bounce", "pulse", "spin") and presses move what is drawn only; the
// scene is never written.
// Pictures come from a texture cache (texture_cache.h); laid-out texts are kept while they are in
// use, each as one texture with its outline drawn in (one copy to draw, however many runs and
// outline directions it has). The drawer's own files: draw.cpp, draw_texts.cpp, draw_pieces.cpp
// and draw_damage.cpp; the headers below bring in the fonts, the picture files and the animations.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/types.h"
#include "platform/scene/scene.h"
#include "platform/sdl/animation.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_file.h"
#include "platform/sdl/pointers.h"
#include "platform/sdl/texture_cache.h"
#include "platform/sdl/view.h"
#include "platform/storage/arrival.h"
#include "platform/text/text_layout.h"

namespace eng::sdl {

// A page background as a texture: 1920x1080 in the desktop's pack, 1280x720 in the site's.
#ifdef __EMSCRIPTEN__
inline constexpr std::size_t kBackgroundBytes = std::size_t{1280} * 720 * 4;
#else
inline constexpr std::size_t kBackgroundBytes = std::size_t{1920} * 1080 * 4;
#endif

class SceneDrawer {
 public:
  // About what the pictures of one page of animals take (6.7 MiB with its controls), and the
  // backgrounds of that page and of the two pages beside it, decoded ahead; a card or a quiz
  // over it may take more while it shows, and a page left is decoded again when it comes back
  // (on the decoding thread, while the page's buttons appear one by one).
  static constexpr std::size_t kDefaultTextureBudget =
      (std::size_t{6} << 20) + 3 * kBackgroundBytes;
  // Frames drawn (60 a second while the scene changes, 15 while only animations move) after
  // which a text no longer drawn is let go.
  static constexpr std::uint64_t kTextFrames = 120;
  // Frames drawn after one drawn whole before the pictures the scene shows soon are decoded.
  static constexpr std::uint64_t kSettleFrames = 12;

  SceneDrawer(SDL_Renderer* r, const Fonts& fonts,
              std::size_t textureBudget = kDefaultTextureBudget);
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  // Clears the drawable area (the bars dark) and draws the scene into the view. The picture of
  // the frame before is kept (see Keeping): only the regions where something changed since
  // then (an object that came, went, moved, animates or shows something else) are drawn again,
  // clipped, and the rest is shown as it was.
  void draw(const Scene& scene, const View& view, double t);
  // Where the picture of the frame before is kept, so that a frame draws only what changed: in
  // a target of its own, copied to the screen each frame; on the screen itself, where the
  // output keeps what was drawn on it from one frame to the next (SDL's software renderer, and
  // Mesa's software OpenGL on X11, which copies its back buffer out and keeps it); or nowhere
  // (the browser, where WebGL draws a whole frame for less than keeping it costs).
  enum class Keeping { Target, Screen, None };
  // Chosen from the renderer when the drawer is made; the tests set each in turn.
  Keeping keeping() const { return keeping_; }
  void setKeeping(Keeping k) {
    keeping_ = k;
    whole_ = true;
  }
  // The next frame is drawn whole (the window was uncovered, its targets were lost).
  void invalidate() { whole_ = true; }
  // How many frames were drawn whole, and how many only where something changed.
  std::uint64_t wholeFrames() const { return wholeFrames_; }
  std::uint64_t partialFrames() const { return partialFrames_; }
  // Whether pictures are drawn in pieces, leaving out their clear parts and drawing their opaque
  // middles without blending (see PictureShape): chosen from the renderer (not with SDL's
  // software renderer, which puts each piece on whole pixels); the tests set it.
  bool drawsInPieces() const { return pieces_; }
  void setDrawInPieces(bool on) { pieces_ = on; }
  // Input at game time `now`: decorations that loop move again, and rest from `next` on.
  void wake(double now, double next) { rest_.wake(now, next); }
  // Controls these pointers hold down are drawn pressed: a little smaller and darker.
  void showPresses(const Pointers* pointers) { presses_ = pointers; }
  // Whether an animation is running on something that is drawn and can be seen in `view` (not
  // hidden beneath an opaque picture that covers the whole view).
  bool animating(const Scene& scene, const View& view, double t);
  // A fingerprint of everything drawn; when it stays the same, the picture on screen does too.
  static std::uint64_t fingerprint(const Scene& scene);

  // The files of the pictures the latest frame drew within the view, in drawing order, each
  // once (the web's boot bundle brings the first screen's with it).
  std::vector<std::string> picturesDrawn() const;

  std::size_t textureCount() const { return pictures_.count(); }
  // Pieces of laid-out text held (runs of one face and colour on a line, rendered once each
  // into their text's texture).
  std::size_t textPieces() const {
    std::size_t n = 0;
    for (const auto& [key, l] : layouts_) n += l.runs;
    return n;
  }
  // Bytes of laid-out text held as textures (four a pixel).
  std::size_t textBytes() const {
    std::size_t n = 0;
    for (const auto& [key, l] : layouts_) n += static_cast<std::size_t>(l.texW) * l.texH * 4;
    return n;
  }
  // Bytes of picture held as textures (four a pixel).
  std::size_t textureBytes() const { return pictures_.bytes(); }
  // Pictures are decoded on a worker thread and appear once ready (the window); otherwise they
  // are decoded when first drawn (screenshots).
  void setBackgroundDecoding(bool on) { pictures_.setBackgroundDecoding(on); }
  // Takes a picture decoded elsewhere (the surface is freed; null: it could not be read).
  void adopt(const std::string& path, SDL_Surface* decoded) { pictures_.adopt(path, decoded); }
  // Without background decoding, at most about this much of a frame goes to decoding pictures;
  // the rest wait for the next frames (0: no limit, every picture in the frame that shows it).
  void setDecodeBudgetMs(double ms) { pictures_.setDecodeBudgetMs(ms); }
  // Pictures asked for and not drawn yet: the window keeps drawing until they are.
  bool picturesPending() const { return pictures_.pending(); }
  // A pack still arriving: a picture whose file is not here yet is left out (and asked for
  // first) until it is.
  void setArrival(PackArrival* arrival) { pictures_.setArrival(arrival); }

 private:
  // A laid-out text (text::layOut) as one texture: its runs in their colours over a solid
  // outline, dark under light letters and light under dark ones, so that it stands out from
  // whatever picture lies behind it.
  struct Layout {
    SDL_Texture* tex = nullptr;
    int texW = 0, texH = 0;
    float texX = 0, texY = 0;  // where the texture's top left lies, from the block's top left
    std::size_t runs = 0;
    float rim = 0;  // the outline's width, pixels
    float w = 0, h = 0;
    // What the runs cover, from the top left of the block (lines may run past w).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint64_t used = 0;  // the frame it was last drawn in
  };

  // A white rendering of `text` in one face (its coverage in the alpha channel), as large as
  // text::Metrics::measure says; the caller frees it.
  SDL_Surface* glyphs(int face, int px, const char* script, const std::string& text);
  // The kept layout of `fullText` for these settings, made when there is none.
  const Layout& layout(const std::string& fullText, Color color, int px, float wrapW, float boxH,
                       Text::Align align);
  // The laid-out text of `o` at its font size in pixels (null: it shows no text).
  const Layout* textLayout(const GameObject& o, const View& view, int* px);
  // The screen rectangle `o` draws into when placed at `p` (empty: it draws nothing).
  SDL_Rect bounds(const GameObject& o, const View& view, const Placed& p);
  // `holes`: screen rectangles that what is drawn over this object replaces (an opaque picture
  // at its own size then leaves them out).
  void drawObject(const GameObject& o, const View& view, double t, const SDL_Rect* only,
                  const SDL_Rect* holes = nullptr, int holeCount = 0);
  // Draws `tex`, opaque at its own size on whole pixels in `dst`, but for the holes.
  void drawAround(SDL_Texture* tex, const SDL_FRect& dst, const SDL_Rect* holes, int holeCount);
  // The whole pixels that the opaque middle of `o`'s picture replaces when drawn (false: none).
  bool solidHole(const GameObject& o, const View& view, double t, SDL_Rect& out);
  static constexpr int kHoles = 48;
  SDL_Rect holes_[kHoles]{};
  // Draws `tex` (tw x th) into `dst` in the pieces its shape asks for; `opaqueTint`: drawn at
  // full opacity, so that an opaque middle needs no blending.
  void drawPieces(SDL_Texture* tex, const PictureShape& shape, const SDL_FRect& dst, int tw, int th,
                  SDL_RendererFlip flip, bool opaqueTint);
  // The place in drawing order of the last object whose opaque picture covers all of `area`
  // (0: none does), and that object (null: none).
  int coverIndex(const Scene& scene, const View& view, double t, const SDL_Rect& area,
                 const GameObject** coverer = nullptr);
  // Makes sure the kept picture matches the output; false when there is none (drawn whole).
  bool keepPicture(bool& fresh);
  void forget(Layout& l);

  SDL_Renderer* r_;
  const Fonts& fonts_;
  TextureCache pictures_;
  std::unordered_map<std::string, Layout> layouts_;
  std::string layoutKey_;
  std::uint64_t frame_ = 0;
  std::uint64_t lastWholeFrame_ = 0;
  const Pointers* presses_ = nullptr;
  Rest rest_;
  Keeping keeping_ = Keeping::Target;
  bool pieces_ = false;
  SDL_Texture* kept_ = nullptr;
  int keptW_ = 0, keptH_ = 0;
  bool whole_ = true;
  bool keptValid_ = false;  // the kept picture shows the latest frame
  View lastView_{};
  // A few screen rectangles; those that overlap are joined, and past the last one every further
  // rectangle joins the last.
  struct Regions {
    static constexpr int kMax = 8;
    SDL_Rect rects[kMax]{};
    int count = 0;
    void add(const SDL_Rect& r);
  };
  // An object drawn in a frame: how (a fingerprint of everything that shows) and where.
  struct Drawn {
    const GameObject* o = nullptr;
    std::uint64_t id = 0;  // the object's own (ObjectRef::id), for matching frames
    std::uint64_t state = 0;
    SDL_Rect rect{};
  };
  std::uint64_t stateOf(const GameObject& o, const Placed& p, const View& view);
  // Adds to `dirty` where this frame's objects differ from the frame before's; sets `whole` when
  // the difference cannot be drawn in regions.
  void dirtyRegions(Regions& dirty, bool& whole);
  // This frame's objects and the frame before's in drawing order, and both sorted by address
  // (lists kept with their room, so that a frame allocates nothing).
  std::vector<Drawn> drawn_, lastDrawn_, byObject_, lastByObject_;
  std::uint64_t wholeFrames_ = 0, partialFrames_ = 0;
};

}  // namespace eng::sdl
