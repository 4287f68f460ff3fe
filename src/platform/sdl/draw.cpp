#include "platform/sdl/draw.h"

#include <SDL_image.h>
#include <stb_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/scene/elements.h"

namespace eng::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;

// A 64-bit FNV-1a hash fed one value at a time: how an object, or a whole frame, is drawn.
struct Fnv {
  std::uint64_t value = 1469598103934665603ull;
  void mix(std::uint64_t v) { value = (value ^ v) * 1099511628211ull; }
  void mixf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    mix(u);
  }
};
// Twelve directions around a circle, for a text's outline.
constexpr float kOutline[12][2] = {
    {1, 0},  {0.866f, 0.5f},   {0.5f, 0.866f},   {0, 1},  {-0.5f, 0.866f}, {-0.866f, 0.5f},
    {-1, 0}, {-0.866f, -0.5f}, {-0.5f, -0.866f}, {0, -1}, {0.5f, -0.866f}, {0.866f, -0.5f}};

const char* const kFontFiles[text::kFaces][2] = {
    {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf", nullptr},
};

bool isDevanagari(char32_t cp) {
  return (cp >= 0x0900 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF);
}

// What the text layout measures, measured with the fonts.
class FontMetrics final : public text::Metrics {
 public:
  explicit FontMetrics(const Fonts& fonts) : fonts_(fonts) {}
  int faceFor(char32_t cp) override { return fonts_.faceFor(cp); }
  int lineSkip(int px) override { return TTF_FontLineSkip(fonts_.at(text::kMain, px)); }
  text::Extent measure(int face, int px, const char* script, const std::string& s) override {
    text::Extent e;
    if (TTF_Font* f = fonts_.at(face, px)) {
      if (script) TTF_SetFontScriptName(f, script);
      TTF_SizeUTF8(f, s.c_str(), &e.w, &e.h);
    }
    return e;
  }

 private:
  const Fonts& fonts_;
};

SDL_Color toSdl(Color c) {
  auto u = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {u(c.r), u(c.g), u(c.b), u(c.a)};
}

// How much smaller a pressed control is drawn, and how much darker.
constexpr float kPressedScale = 0.9f;
constexpr float kPressedShade = 0.72f;

Placed place(const GameObject& o, double t, const Pointers* presses, const Rest& rest) {
  const Vec3 s = scaled(o.size(), o.lossyScale());
  Placed p{o.position(), s.x, s.y, o.rotation(), 1};
  for (const GameObject* a = &o; a; a = a->parent()) {
    Tweak tw = animationAt(*a, t, rest);
    if (presses && presses->holds(*a)) {
      tw.scale *= kPressedScale;
      tw.moving = true;
    }
    if (!tw.moving) continue;
    p.moving = true;
    const Vec3 c = a->position();
    p.centre = c + rotatedZ((p.centre - c) * tw.scale, tw.turn) + Vec3{0, tw.dy, 0};
    p.w *= tw.scale;
    p.h *= tw.scale;
    p.scale *= tw.scale;
    p.turn += tw.turn;
  }
  return p;
}

const std::string& shownText(const GameObject& o, const Text& text) {
  if (const auto* f = o.get<InputField>(); f && !f->text.empty()) return f->text;
  return text.text;
}

bool drawsSomething(const GameObject& o) {
  if (const auto* i = o.get<Image>(); i && i->picture && i->color.a > 0) return true;
  if (const auto* x = o.get<Text>(); x && x->color.a > 0 && !shownText(o, *x).empty()) return true;
  return false;
}

}  // namespace

/* PICTURES */

namespace {

bool sizeAllowed(const std::string& path, std::uint32_t w, std::uint32_t h) {
  if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
      std::uint64_t{w} * h <= kMaxPicturePixels)
    return true;
  std::fprintf(stderr,
               "animals: picture %s is %u x %u pixels, more than the %u x %u (or %u pixels) "
               "a picture may have; not drawn\n",
               path.c_str(), static_cast<unsigned>(w), static_cast<unsigned>(h),
               static_cast<unsigned>(kMaxPictureSide), static_cast<unsigned>(kMaxPictureSide),
               static_cast<unsigned>(kMaxPicturePixels));
  return false;
}

// The size a JPEG's frame header (its first SOF segment) gives, found by walking the segments
// from the start of the file; false when there is none.
bool jpegSize(const std::vector<unsigned char>& d, std::uint32_t& w, std::uint32_t& h) {
  std::size_t at = 2;
  while (at + 4 <= d.size()) {
    if (d[at] != 0xFF) return false;
    const unsigned char marker = d[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const std::size_t len = (std::size_t{d[at + 2]} << 8) | d[at + 3];
    if (len < 2) return false;
    const bool sof =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (at + 9 > d.size() || len < 7) return false;
      h = (std::uint32_t{d[at + 5]} << 8) | d[at + 6];
      w = (std::uint32_t{d[at + 7]} << 8) | d[at + 8];
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before any frame
    at += 2 + len;
  }
  return false;
}

// A photograph: the JPEG is read whole (it is small beside its pixels), sized from its frame
// header, then decoded to RGB by stb_image.
SDL_Surface* loadJpeg(const std::string& path, SDL_RWops* rw) {
  const Sint64 size = SDL_RWsize(rw);
  std::vector<unsigned char> data;
  if (size > 0 && size < (Sint64{1} << 30)) {
    data.resize(static_cast<std::size_t>(size));
    if (SDL_RWread(rw, data.data(), 1, data.size()) != data.size()) data.clear();
  }
  SDL_RWclose(rw);
  std::uint32_t w = 0, h = 0;
  if (!jpegSize(data, w, h)) {
    std::fprintf(stderr, "animals: picture %s is a broken JPEG file; not drawn\n", path.c_str());
    return nullptr;
  }
  if (!sizeAllowed(path, w, h)) return nullptr;
  int sw = 0, sh = 0, channels = 0;
  unsigned char* px =
      stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &sw, &sh, &channels, 3);
  if (!px) {
    std::fprintf(stderr, "animals: picture %s cannot be decoded (%s); not drawn\n", path.c_str(),
                 stbi_failure_reason());
    return nullptr;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 24, SDL_PIXELFORMAT_RGB24);
  if (s) {
    const std::size_t row = static_cast<std::size_t>(sw) * 3;
    for (int y = 0; y < sh; ++y)
      std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                  px + static_cast<std::size_t>(y) * row, row);
  }
  stbi_image_free(px);
  return s;
}

}  // namespace

SDL_Surface* loadPicture(const std::string& path) {
  // A PNG starts with its eight-byte signature and then its IHDR chunk: length, "IHDR", width and
  // height (big-endian). The size is checked there, before any pixel memory is taken. A JPEG
  // (FF D8 FF) is sized from its frame header.
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return nullptr;
  unsigned char head[24] = {};
  const bool whole = SDL_RWread(rw, head, 1, sizeof head) == sizeof head;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
           (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
  };
  if (whole && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    return loadJpeg(path, rw);  // closes rw
  }
  if (!whole || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
    SDL_RWclose(rw);
    std::fprintf(stderr, "animals: picture %s is neither a PNG nor a JPEG file; not drawn\n",
                 path.c_str());
    return nullptr;
  }
  if (!sizeAllowed(path, be32(16), be32(20))) {
    SDL_RWclose(rw);
    return nullptr;
  }
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  return IMG_LoadTyped_RW(rw, 1, "PNG");  // closes rw
}

/* FONTS */

Fonts::Fonts()
    : Fonts([] {
        FontFiles files;
        for (int f = 0; f < text::kFaces; ++f)
          for (const char* file : kFontFiles[f])
            if (file) files[static_cast<std::size_t>(f)].emplace_back(file);
        return files;
      }()) {}

Fonts::Fonts(const FontFiles& files) {
  // A file that cannot be loaded (missing, empty, damaged) is said once; the face takes its next
  // file, and the main face, should all of its own fail, the first other face's that loads.
  std::vector<std::string> said;
  auto open = [&](const std::string& file) -> TTF_Font* {
    if (TTF_Font* font = TTF_OpenFont(file.c_str(), 32)) {
      TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
      TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
      return font;
    }
    if (std::find(said.begin(), said.end(), file) == said.end()) {
      said.push_back(file);
      std::fprintf(stderr, "animals: cannot load the font %s (%s); texts use the other faces\n",
                   file.c_str(), TTF_GetError());
    }
    return nullptr;
  };
  for (std::size_t f = 0; f < files.size(); ++f)
    for (const std::string& file : files[f])
      if (!faces_[f]) faces_[f] = open(file);
  for (std::size_t f = 1; f < files.size() && !faces_[text::kMain]; ++f)
    for (const std::string& file : files[f])
      if (!faces_[text::kMain] && faces_[f]) faces_[text::kMain] = open(file);
}

Fonts::~Fonts() {
  for (TTF_Font* f : faces_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* Fonts::at(int f, int px) const {
  TTF_Font* font = faces_[f];
  if (font && sizes_[f] != px && TTF_SetFontSize(font, px) == 0) sizes_[f] = px;
  return font;
}

int Fonts::faceFor(char32_t cp) const {
  using namespace text;
  if (isDevanagari(cp) && faces_[kDevanagari]) return kDevanagari;
  if (!faces_[kMain] || TTF_GlyphIsProvided32(faces_[kMain], cp)) return kMain;
  for (int f : {kSymbols, kSymbols2, kDevanagari})
    if (faces_[f] && TTF_GlyphIsProvided32(faces_[f], cp)) return f;
  return kMain;
}

/* ANIMATION */

bool Rest::holds(double t, double speed, double cycle) const {
  // The first cycle boundary at or after game time `at`.
  auto boundary = [&](double at) { return std::ceil(at * speed / cycle) * cycle; };
  const double phase = t * speed;
  return (t >= from && phase >= boundary(from)) ||
         (t >= before && phase >= boundary(before) && phase < boundary(woke));
}

void Rest::wake(double now, double next) {
  if (now >= from) {
    before = from;
    woke = now;
  }
  from = next;
}

Tweak animationAt(const GameObject& o, double t, const Rest& rest) {
  const auto* a = o.get<Animation>();
  if (!a || !a->enabled) return {};
  const double phase = t * static_cast<double>(a->speed);
  // A decoration that loops (a pulse, a spin) finishes the cycle it is in when its rest begins
  // and stays at its resting pose, where its cycle starts, until the cycle after it woke.
  const double cycle = a->style == "pulse" ? 1 : a->style == "spin" ? 2 : 0;
  if (cycle > 0 && a->speed > 0 && rest.holds(t, static_cast<double>(a->speed), cycle)) return {};
  Tweak tw;
  if (a->style == "bounce") {
    if (!a->an) return {};
    // A gentle hop: up and back twice a cycle, never below the resting place.
    tw.dy = 14.0f * static_cast<float>(std::fabs(std::sin(phase * kPi)));
    tw.moving = true;
  } else if (a->style == "pulse") {
    tw.scale = 1.0f + 0.06f * static_cast<float>(0.5 - 0.5 * std::cos(phase * 2 * kPi));
    tw.moving = true;
  } else if (a->style == "spin") {
    // Half a turn a second at speed 1, clockwise like a dial.
    tw.turn = -static_cast<float>(std::fmod(phase * 180.0, 360.0));
    tw.moving = true;
  }
  return tw;
}

/* DRAWER */

namespace {

// Whether what is drawn on the output stays there from one frame to the next: SDL's software
// renderer draws into a surface of its own, and Mesa's software OpenGL on X11 draws into a back
// buffer of its own that presenting copies to the window and leaves as it was. Other OpenGL
// drivers may hand back any buffer after presenting.
// A texture drawn at its own size on whole pixels is copied unfiltered (the same pixels, and a
// software rasteriser's cheapest copy); one drawn scaled or turned is smoothed.
void filterFor(SDL_Texture* tex, bool ownSize) {
  const SDL_ScaleMode want = ownSize ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  SDL_ScaleMode now = want;
  if (SDL_GetTextureScaleMode(tex, &now) != 0 || now != want) SDL_SetTextureScaleMode(tex, want);
}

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

void SceneDrawer::forget(Layout& l) {
  if (l.tex) SDL_DestroyTexture(l.tex);
  l.tex = nullptr;
}

SDL_Surface* SceneDrawer::glyphs(int face, int px, const char* script, const std::string& text) {
  TTF_Font* f = fonts_.at(face, px);
  if (!f || text.empty()) return nullptr;
  if (script) TTF_SetFontScriptName(f, script);
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    s = converted;
  }
  return s;
}

namespace {

// Coverage `a` (0 to 255) laid over coverage `acc`.
inline std::uint8_t over(std::uint8_t acc, unsigned a) {
  return static_cast<std::uint8_t>(acc + (a * (255u - acc) + 127u) / 255u);
}

// A run rendered white, where it lies in the text's texture and in which colour it is drawn.
struct Rendered {
  SDL_Surface* glyphs = nullptr;
  int x = 0, y = 0;
  SDL_Color color{};
};

// The runs in their colours over their outline (`ink` at `rim` pixels in twelve directions, each
// run's coverage laid over the others as if drawn one after another), as one ARGB picture of
// `w` x `h`. What the outline leaves clear keeps the ink's colour, so that the picture's smoothed
// edges do not darken.
void bake(const std::vector<Rendered>& runs, const Uint8 ink[3], float rim, SDL_Surface* out) {
  const int w = out->w, h = out->h;
  std::vector<std::uint8_t> cover(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  int offsets[12][2];
  for (int d = 0; d < 12; ++d) {
    offsets[d][0] = static_cast<int>(std::lround(kOutline[d][0] * rim));
    offsets[d][1] = static_cast<int>(std::lround(kOutline[d][1] * rim));
  }
  auto alphaAt = [](const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] >> 24;
  };
  for (const Rendered& r : runs)
    for (const auto& off : offsets)
      for (int y = 0; y < r.glyphs->h; ++y) {
        std::uint8_t* row = &cover[static_cast<std::size_t>(r.y + off[1] + y) * w + r.x + off[0]];
        for (int x = 0; x < r.glyphs->w; ++x)
          if (const unsigned a = alphaAt(r.glyphs, x, y))
            row[x] = over(row[x], a * r.color.a / 255);
      }
  const Uint32 inkRgb = (Uint32{ink[0]} << 16) | (Uint32{ink[1]} << 8) | ink[2];
  auto* px = static_cast<Uint32*>(out->pixels);
  const int stride = out->pitch / 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[y * stride + x] = (Uint32{cover[static_cast<std::size_t>(y) * w + x]} << 24) | inkRgb;
  for (const Rendered& r : runs)
    for (int y = 0; y < r.glyphs->h; ++y) {
      Uint32* row = px + (r.y + y) * stride + r.x;
      for (int x = 0; x < r.glyphs->w; ++x) {
        const unsigned g = alphaAt(r.glyphs, x, y) * r.color.a / 255;
        if (!g) continue;
        // Straight colours: the run over what is there, in premultiplied terms.
        const Uint32 was = row[x];
        const unsigned a0 = was >> 24;
        const unsigned a = g + (a0 * (255 - g) + 127) / 255;
        auto channel = [&](unsigned c, int shift) {
          const unsigned c0 = (was >> shift) & 0xff;
          const unsigned p = c * g * 255 + c0 * a0 * (255 - g);
          return std::min(255u, (p + a * 255 / 2) / (a * 255));
        };
        row[x] = (a << 24) | (channel(r.color.r, 16) << 16) | (channel(r.color.g, 8) << 8) |
                 channel(r.color.b, 0);
      }
    }
}

}  // namespace

const SceneDrawer::Layout& SceneDrawer::layout(const std::string& fullText, Color color, int px,
                                               float wrapW, float boxH, Text::Align align) {
  const SDL_Color c0 = toSdl(color);
  // A text longer than any screen shows is cut before anything is made of it.
  const std::string_view laidOut = text::laidOutPart(fullText);
  // The key is built in a buffer kept between calls, so that finding a kept layout allocates
  // nothing.
  std::string& key = layoutKey_;
  key.assign(laidOut);
  key += '\x1f';
  for (const long long v :
       {static_cast<long long>(px), static_cast<long long>(wrapW), static_cast<long long>(boxH),
        static_cast<long long>(align),
        static_cast<long long>((c0.r << 24) | (c0.g << 16) | (c0.b << 8) | c0.a)}) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    key.append(digits, end);
    key += ':';
  }
  auto found = layouts_.find(key);
  if (found != layouts_.end()) {
    found->second.used = frame_;
    return found->second;
  }
  Layout& out = layouts_[key];
  out.used = frame_;
  if (!fonts_.any()) return out;

  // Measured with the fonts; each run rendered once, and all of them with their outline made
  // into one texture, so that drawing a text is one copy however many runs it has.
  FontMetrics metrics(fonts_);
  const text::Block block = text::layOut(laidOut, color, px, wrapW, boxH, align, metrics);
  out.runs = block.runs.size();
  out.w = block.w;
  out.h = block.h;
  out.x0 = block.x0;
  out.y0 = block.y0;
  out.x1 = block.x1;
  out.y1 = block.y1;
  out.rim = std::max(3.0f, static_cast<float>(px) / 10.0f);
  std::vector<Rendered> runs;
  runs.reserve(block.runs.size());
  int x0 = std::numeric_limits<int>::max(), y0 = x0, x1 = std::numeric_limits<int>::min(), y1 = x1;
  for (const text::Run& run : block.runs) {
    SDL_Surface* s = glyphs(run.face, block.px, run.script, run.text);
    if (!s) continue;
    const int x = static_cast<int>(std::lround(run.x)), y = static_cast<int>(std::lround(run.y));
    runs.push_back({s, x, y, toSdl(run.color)});
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x + s->w);
    y1 = std::max(y1, y + s->h);
  }
  if (!runs.empty()) {
    // Room for the outline and a clear pixel all round, for smoothing.
    const int margin = static_cast<int>(std::ceil(out.rim)) + 1;
    for (Rendered& r : runs) {
      r.x -= x0 - margin;
      r.y -= y0 - margin;
    }
    const int w = x1 - x0 + 2 * margin, h = y1 - y0 + 2 * margin;
    if (SDL_Surface* baked =
            SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
      const bool light = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b > 0.4f;
      const Uint8 ink[3] = {static_cast<Uint8>(light ? 14 : 250),
                            static_cast<Uint8>(light ? 20 : 250),
                            static_cast<Uint8>(light ? 40 : 244)};
      bake(runs, ink, out.rim, baked);
      // Larger than the renderer takes (a huge text on a small GPU): made smaller to fit, and
      // drawn at its size all the same.
      SDL_RendererInfo info{};
      SDL_Surface* fit = baked;
      if (SDL_GetRendererInfo(r_, &info) == 0 && info.max_texture_width > 0 &&
          info.max_texture_height > 0 &&
          (w > info.max_texture_width || h > info.max_texture_height)) {
        const double k = std::min(static_cast<double>(info.max_texture_width) / w,
                                  static_cast<double>(info.max_texture_height) / h);
        fit = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, static_cast<int>(w * k)),
                                             std::max(1, static_cast<int>(h * k)), 32,
                                             SDL_PIXELFORMAT_ARGB8888);
        if (fit) {
          SDL_SetSurfaceBlendMode(baked, SDL_BLENDMODE_NONE);
          SDL_BlitScaled(baked, nullptr, fit, nullptr);
        }
      }
      if (fit) out.tex = SDL_CreateTextureFromSurface(r_, fit);
      if (fit && fit != baked) SDL_FreeSurface(fit);
      SDL_FreeSurface(baked);
      if (out.tex) {
        SDL_SetTextureBlendMode(out.tex, SDL_BLENDMODE_BLEND);
        out.texW = w;
        out.texH = h;
        out.texX = static_cast<float>(x0 - margin);
        out.texY = static_cast<float>(y0 - margin);
      }
    }
  }
  for (Rendered& r : runs) SDL_FreeSurface(r.glyphs);
  return out;
}

const SceneDrawer::Layout* SceneDrawer::textLayout(const GameObject& o, const View& view,
                                                   int* pxOut) {
  const auto* txt = o.get<Text>();
  if (!txt || txt->color.a <= 0) return nullptr;
  const std::string& s = shownText(o, *txt);
  if (s.empty()) return nullptr;
  const Vec3 ls = o.lossyScale();
  // Laid out at the size without the animation's scale, so a pulsing text keeps its layout.
  const float k = view.scale * std::fabs(ls.y);
  const int px = static_cast<int>(std::lround(txt->fontSize * k));
  if (px < 2) return nullptr;
  const float boxW = std::fabs(o.size().x * ls.x) * view.scale;
  const float boxH = std::fabs(o.size().y * ls.y) * view.scale;
  *pxOut = px;
  return &layout(s, txt->color, px, boxW, boxH, txt->align);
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

namespace {

// Where the picture `tex` of an image placed at `p` lands on screen: fitted inside its box and
// centred, keeping its proportions, unless the image is stretched to the box.
SDL_FRect pictureRect(const Image& img, SDL_Texture* tex, const View& view, const Placed& p) {
  const float cx = view.toPixelX(p.centre.x), cy = view.toPixelY(p.centre.y);
  float w = std::fabs(p.w) * view.scale, h = std::fabs(p.h) * view.scale;
  int tw = 0, th = 0;
  if (!img.stretch && SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) == 0 && tw > 0 && th > 0) {
    const float k = std::min(w / static_cast<float>(tw), h / static_cast<float>(th));
    w = static_cast<float>(tw) * k;
    h = static_cast<float>(th) * k;
  }
  return {cx - w / 2, cy - h / 2, w, h};
}

}  // namespace

namespace {

// The screen rectangle the view shows the world in.
SDL_Rect viewArea(const View& view) {
  return {static_cast<int>(std::floor(view.left)), static_cast<int>(std::floor(view.top)),
          static_cast<int>(std::ceil(view.width)), static_cast<int>(std::ceil(view.height))};
}

}  // namespace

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
