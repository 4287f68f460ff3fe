// `animals --screenshot`: the real binary draws the catalogue page in software into a PNG, with
// the pictures where the layout puts the buttons, letterboxed into any picture size, and every
// picture fitted inside its box with its proportions kept.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include <SDL.h>
#include <SDL_image.h>

#include <fstream>

#include "platform/sdl/view.h"
#include "sdl_frontend/app.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

// Replaces a picture of the pack with a solid colour, `w` x `h` pixels.
void paint(const support::Pack& pack, const std::string& name, Rgb c, int w = 8, int h = 8) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr,
               SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                           static_cast<Uint8>(c.b), 255));
  ASSERT_EQ(IMG_SavePNG(s, (pack.root() / (name + ".png")).c_str()), 0);
  SDL_FreeSurface(s);
}

class Picture {
 public:
  explicit Picture(const fs::path& file) {
    if (SDL_Surface* raw = IMG_Load(file.c_str())) {
      s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Picture() {
    if (s_) SDL_FreeSurface(s_);
  }
  bool ok() const { return s_ != nullptr; }
  int w() const { return s_->w; }
  int h() const { return s_->h; }
  Rgb at(float x, float y) const {
    const int px = std::clamp(static_cast<int>(x), 0, s_->w - 1),
              py = std::clamp(static_cast<int>(y), 0, s_->h - 1);
    const Uint32 v = static_cast<const Uint32*>(s_->pixels)[py * (s_->pitch / 4) + px];
    return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
            static_cast<int>(v & 0xff)};
  }

 private:
  SDL_Surface* s_ = nullptr;
};

bool near(Rgb a, Rgb b, int tol = 40) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
std::string str(Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

const Rgb kSky{40, 80, 220};
const Rgb kFrame{230, 30, 30};
const char* const kCatalogue = "click Lng_en\nwait 2\n";

class Screenshot : public ::testing::Test {
 protected:
  support::Pack pack;
  fs::path dir = pack.root() / "out";

  void SetUp() override {
    fs::create_directories(dir);
    // The backgrounds have the screen's proportions, as the pack's do.
    for (const char* bg : {"Sprites/ui/bg1", "Sprites/ui/bg2", "Sprites/ui/bg3", "Sprites/ui/bg4"})
      paint(pack, bg, kSky, 16, 9);
    paint(pack, "Sprites/ui/frame", kFrame);
    std::ofstream(dir / "catalogue.txt") << kCatalogue;
  }
  support::ProcessResult shoot(const std::string& file, const std::string& screen,
                               const std::string& script) {
    return support::runAnimals(
        {"--screenshot", (dir / file).string(), "--script", (dir / script).string(), "--assets",
         pack.root().string(), "--data", (fs::path(ANIMALS_SOURCE_DIR) / "data").string(),
         "--system-language", "en", "--screen", screen},
        "");
  }
};

TEST_F(Screenshot, DrawsTheCataloguePageWhereTheLayoutPutsIt) {
  // Wide, 4:3 and upright screens, each with its own layout.
  for (const auto& [w, h] : {std::pair{960, 540}, std::pair{960, 720}, std::pair{540, 960}}) {
    const std::string screen = std::to_string(w) + "x" + std::to_string(h);
    // Where the buttons are, from the same game on the simulated clock with the same screen.
    support::Game game(pack, {"--system-language", "en", "--screen", screen});
    game.run("click Lng_en");
    game.run("wait 2");
    const std::string file = "catalogue-" + screen + ".png";
    const auto r = shoot(file, screen, "catalogue.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    Picture pic(dir / file);
    ASSERT_TRUE(pic.ok());
    ASSERT_EQ(pic.w(), w);
    ASSERT_EQ(pic.h(), h);
    float lowest = 0;  // the bottom of the last row
    for (int i = 0; i < 12; ++i) {
      const auto d = game.dump("Level" + std::to_string(i));
      lowest = std::max(lowest, d["rect"][1].get<float>() + d["rect"][3].get<float>());
    }
    for (int i = 0; i < 12; ++i) {
      const auto d = game.dump("Level" + std::to_string(i));
      ASSERT_TRUE(d["activeInHierarchy"].get<bool>()) << i;
      const float x = d["rect"][0].get<float>() + d["rect"][2].get<float>() / 2;
      const float y = d["rect"][1].get<float>() + d["rect"][3].get<float>() / 2;
      // The frame is drawn across the button (its animal picture is a clear pixel here)...
      EXPECT_TRUE(near(pic.at(x, y), kFrame, 60))
          << file << ": Level" << i << " at " << x << "," << y << " is " << str(pic.at(x, y));
      // ...and the sky shows in the gap under it, above the next row.
      const float gap = d["rect"][1].get<float>() + d["rect"][3].get<float>() + 2;
      if (gap < lowest) {
        EXPECT_TRUE(near(pic.at(x, gap), kSky))
            << file << ": under Level" << i << " is " << str(pic.at(x, gap));
      }
    }
    // No bars: the background reaches every corner.
    for (const auto& [px, py] : {std::pair{2, 2}, std::pair{w - 3, h - 3}})
      EXPECT_TRUE(near(pic.at(static_cast<float>(px), static_cast<float>(py)), kSky))
          << file << " at " << px << "," << py << " is " << str(pic.at(px, py));
  }
}

TEST_F(Screenshot, KeepsAPicturesProportionsInsideItsBox) {
  // The animal card's picture box is wider than tall; its pictures here are wider still (64x32)
  // and taller than wide (24x48).
  const Rgb kPhoto{20, 200, 40};
  std::ofstream(dir / "card.txt") << kCatalogue << "click Level0\nwait 5\nclick Level0\nwait 2\n";
  support::Game game(pack, {"--system-language", "en"});
  for (const char* line :
       {"click Lng_en", "wait 2", "click Level0", "wait 5", "click Level0", "wait 2"})
    game.run(line);
  const eng::GameObject* box = game.engine().scene().findAny("PnAnimal_Image");
  ASSERT_TRUE(box && box->activeInHierarchy());
  const eng::Vec3 size = box->size(), at = box->position();
  ASSERT_GT(size.x, size.y);
  ASSERT_LT(size.x, size.y * 2);
  // The same shape as the game's own screen: the same layout.
  const auto view = eng::sdl::View::fit(960, 540, game.engine().layout());

  for (const auto& [pw, ph] : {std::pair{64, 32}, std::pair{24, 48}}) {
    for (const auto& a : pack.animals())
      for (const char* variant : {"1", "2"})
        paint(pack, "Sprites/" + a.image + variant, kPhoto, pw, ph);
    const auto r = shoot("card.png", "960x540", "card.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    Picture pic(dir / "card.png");
    ASSERT_TRUE(pic.ok());
    // The extent of the photo's colour on screen.
    int left = pic.w(), right = -1, top = pic.h(), bottom = -1;
    for (int y = 0; y < pic.h(); ++y)
      for (int x = 0; x < pic.w(); ++x)
        if (near(pic.at(static_cast<float>(x), static_cast<float>(y)), kPhoto, 30)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    const std::string what = std::to_string(pw) + "x" + std::to_string(ph);
    ASSERT_GE(right, left) << what << ": the picture is not drawn";
    const float k = std::min(size.x * view.scale / static_cast<float>(pw),
                             size.y * view.scale / static_cast<float>(ph));
    EXPECT_NEAR(right - left + 1, pw * k, 3) << what;
    EXPECT_NEAR(bottom - top + 1, ph * k, 3) << what;
    EXPECT_NEAR((left + right + 1) / 2.0f, view.toPixelX(at.x), 3) << what;
    EXPECT_NEAR((top + bottom + 1) / 2.0f, view.toPixelY(at.y), 3) << what;
  }
}

TEST_F(Screenshot, ReportsWhatKeepsItFromDrawing) {
  std::ofstream(dir / "bad.txt") << "click NoSuchButton\n";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string script;
    int status;
  } cases[] = {
      {"a script that names no object", [] {}, "bad.txt", 2},
      {"a missing script", [] {}, "missing.txt", 2},
      {"a broken catalogue", [&] { pack.writeRawCatalogue("[{\"music\": "); }, "catalogue.txt", 1},
  };
  for (const Case& c : cases) {
    c.arrange();
    const auto r = shoot("x.png", "320x180", c.script);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("error: "), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(dir / "x.png")) << c.what;
  }
}

// The pictures the frame drew, as the web's boot bundle reads them: paths under the asset root,
// also when the root is given through a link to the pack's real folder.
TEST_F(Screenshot, ListsThePicturesItDrewUnderTheAssetRoot) {
  const fs::path link = dir / "pack-link";
  fs::create_directory_symlink(pack.root(), link);
  for (const fs::path& root : {pack.root(), link}) {
    const fs::path list = dir / "pictures.txt";
    const auto r = support::runAnimals(
        {"--screenshot", (dir / "x.png").string(), "--pictures", list.string(), "--assets",
         root.string(), "--data", (fs::path(ANIMALS_SOURCE_DIR) / "data").string(),
         "--system-language", "en", "--screen", "640x360"},
        "");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(list);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_FALSE(lines.empty()) << root;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.rfind("Sprites/", 0), 0u) << root << ": " << line;
      EXPECT_TRUE(fs::exists(pack.root() / line)) << line;
    }
  }
}

}  // namespace
#else
TEST(Screenshot, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
