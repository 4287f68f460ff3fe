// Fonts that cannot be loaded (missing, empty, damaged) are each said once on standard error, and
// texts fall back to the faces that load.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include <SDL_ttf.h>

#include <fstream>
#include <string>

#include "platform/sdl/draw.h"
#include "support/fixture.h"

namespace {

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Fonts, AFontThatCannotBeLoadedIsSaidOnceAndTheOtherFacesServe) {
  ASSERT_EQ(TTF_Init(), 0);
  support::TempDir dir;
  const std::string missing = (dir.path / "missing.ttf").string(),
                    empty = (dir.path / "empty.ttf").string(),
                    damaged = (dir.path / "damaged.ttf").string(),
                    good = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
  std::ofstream{empty};
  std::ofstream(damaged) << "OTTO" << std::string(300, '\x7f');
  using eng::sdl::Fonts;
  using eng::text::kMain;
  const struct {
    const char* name;
    Fonts::FontFiles files;
    bool drawsText;
  } cases[] = {
      {"the main face's files fail: it takes another face's",
       {{{missing, empty, damaged}, {damaged}, {good}, {missing}}},
       true},
      {"no file loads", {{{missing, empty}, {damaged}, {missing}, {empty}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    {
      Fonts fonts(c.files);
      EXPECT_EQ(fonts.any(), c.drawsText);
      if (c.drawsText) {
        int w = 0, h = 0;
        ASSERT_NE(fonts.at(kMain, 20), nullptr);
        EXPECT_EQ(TTF_SizeUTF8(fonts.at(kMain, 20), "Cat", &w, &h), 0);
        EXPECT_GT(w, 0);
      }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (const std::string& bad : {missing, empty, damaged})
      EXPECT_EQ(occurrences(said, "cannot load the font " + bad + " "), 1u) << said;
    EXPECT_EQ(occurrences(said, good), 0u) << said;
  }
  TTF_Quit();
}

}  // namespace
#else
TEST(Fonts, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
