// The faces texts are drawn with, loaded with SDL_ttf, and the text layout's measures taken with
// them (text::Metrics).
#pragma once

#include <SDL_ttf.h>

#include <array>
#include <string>
#include <vector>

#include "platform/text/text_layout.h"

namespace eng::sdl {

// The faces texts are drawn with (text::Face): Noto Sans, Noto Sans Devanagari for Hindi, and
// symbol faces for the few signs neither has. A file that cannot be loaded is said on standard
// error and leaves its face out; the main face then falls back to another.
class Fonts {
 public:
  // The files tried for each face, in order.
  using FontFiles = std::array<std::vector<std::string>, text::kFaces>;
  Fonts();
  explicit Fonts(const FontFiles& files);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  TTF_Font* face(int f) const { return faces_[f]; }
  // Face `f` set to `px` pixels (null when it is missing). The size is set only when it changes:
  // setting it empties the face's cache of glyphs.
  TTF_Font* at(int f, int px) const;
  bool any() const { return faces_[text::kMain] != nullptr; }
  // The face that draws code point `cp` (the main face when none does).
  int faceFor(char32_t cp) const;

 private:
  TTF_Font* faces_[text::kFaces] = {};
  mutable int sizes_[text::kFaces] = {};  // what each face was last set to (0: not known)
};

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

}  // namespace eng::sdl
