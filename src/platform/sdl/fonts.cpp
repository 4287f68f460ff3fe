#include "platform/sdl/fonts.h"

#include <algorithm>
#include <cstdio>

namespace eng::sdl {

namespace {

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

}  // namespace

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

}  // namespace eng::sdl
