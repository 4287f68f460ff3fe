// The drawer's texts: each laid-out text made once into one texture, its runs in colour over
// their outline, found again without allocating.
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/sdl/draw.h"
#include "platform/sdl/draw_util.h"

namespace eng::sdl {

namespace {

// Twelve directions around a circle, for a text's outline.
constexpr float kOutline[12][2] = {
    {1, 0},  {0.866f, 0.5f},   {0.5f, 0.866f},   {0, 1},  {-0.5f, 0.866f}, {-0.866f, 0.5f},
    {-1, 0}, {-0.866f, -0.5f}, {-0.5f, -0.866f}, {0, -1}, {0.5f, -0.866f}, {0.866f, -0.5f}};

}  // namespace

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

}  // namespace eng::sdl
