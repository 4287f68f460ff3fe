// Text layout with faces of fixed widths: where lines break, how they are aligned, how a text
// too large for its box is set smaller, which face and script each run is set in, and how much of
// a huge text is laid out.
#include "platform/text/text_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace {

using eng::Color;
using eng::Text;
namespace text = eng::text;

const Color kWhite{1, 1, 1, 1};

// Every character is half the size wide; the main face and the symbols are the size high, the
// Devanagari face half as high again; lines are twice the size apart. Devanagari letters come from
// their own face, the star from the symbols, combining accents from the second symbol face (as if
// the main face had none).
class FixedWidths final : public text::Metrics {
 public:
  int faceFor(char32_t cp) override {
    if (cp >= 0x0900 && cp <= 0x097F) return text::kDevanagari;
    if (cp == U'★') return text::kSymbols;
    if (cp >= 0x0300 && cp <= 0x036F) return text::kSymbols2;
    return text::kMain;
  }
  int lineSkip(int px) override { return 2 * px; }
  text::Extent measure(int face, int px, const char*, const std::string& s) override {
    int chars = 0;
    for (const unsigned char c : s) chars += (c & 0xC0) != 0x80;
    return {chars * (px / 2), face == text::kDevanagari ? px * 3 / 2 : px};
  }
};

// "px=10 w=100 h=20 [0,0 100,20] | ab cd@37.5,5 | ...": the size, the block, what the runs
// cover and each run at its place, with its face and script when they are not the main face's
// Latin, and its colour when it is not white.
std::string describe(const text::Block& b) {
  std::ostringstream s;
  s << "px=" << b.px << " w=" << b.w << " h=" << b.h << " [" << b.x0 << "," << b.y0 << " " << b.x1
    << "," << b.y1 << "]";
  for (const text::Run& r : b.runs) {
    s << " | " << r.text;
    const std::string script = r.script ? r.script : "-";
    if (r.face != text::kMain || script != "Latn") s << "(" << r.face << " " << script << ")";
    if (!(r.color == kWhite)) s << "{" << r.color.r << "," << r.color.g << "," << r.color.b << "}";
    s << "@" << r.x << "," << r.y;
  }
  return s.str();
}

struct Case {
  const char* what;
  std::string text;
  int px;
  float wrapW, boxH;
  Text::Align align;
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class TextLayout : public ::testing::TestWithParam<Case> {};

TEST_P(TextLayout, PlacesRuns) {
  const Case& c = GetParam();
  FixedWidths metrics;
  EXPECT_EQ(describe(text::layOut(c.text, kWhite, c.px, c.wrapW, c.boxH, c.align, metrics)),
            c.expected)
      << c.what;
}

constexpr auto kLeft = Text::Align::Left;
constexpr auto kCentre = Text::Align::Center;
constexpr auto kRight = Text::Align::Right;

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayout,
    ::testing::Values(
        // At 10 px: characters and spaces 5 wide, lines 20 apart, Latin runs 10 high (y 5).
        Case{"centred", "ab cd", 10, 100, 100, kCentre,
             "px=10 w=100 h=20 [0,0 100,20] | ab cd@37.5,5"},
        Case{"left", "ab cd", 10, 100, 100, kLeft, "px=10 w=100 h=20 [0,0 100,20] | ab cd@0,5"},
        Case{"right", "ab cd", 10, 100, 100, kRight, "px=10 w=100 h=20 [0,0 100,20] | ab cd@75,5"},
        Case{"spaces and tabs between words are one space, none at the ends", " \t ab \t  cd  ", 10,
             100, 100, kLeft, "px=10 w=100 h=20 [0,0 100,20] | ab cd@0,5"},
        Case{"a line breaks before the word that would carry it past the width", "aaaa bbbb cccc",
             10, 50, 100, kLeft, "px=10 w=50 h=40 [0,0 50,40] | aaaa bbbb@0,5 | cccc@0,25"},
        Case{"each line is aligned on its own", "aaaa bbbb cccc", 10, 50, 100, kRight,
             "px=10 w=50 h=40 [0,0 50,40] | aaaa bbbb@5,5 | cccc@30,25"},
        Case{"a line break in the text starts a line; without a width only it does",
             "ab cd\nef gh ij kl mn op", 10, 0, 100, kCentre,
             "px=10 w=85 h=40 [0,0 85,40] | ab cd@0,5 | ef gh ij kl mn op@0,25"},
        // Two lines at 20 px are 80 high, more than 61 and a twentieth (64.05); at 18 px 72, at
        // 16 px 64, within it.
        Case{"lines higher than the box are set smaller until they fit", "aaaa bbbb", 20, 45, 61,
             kLeft, "px=16 w=45 h=64 [0,0 45,64] | aaaa@0,8 | bbbb@0,40"},
        // 20, 18, 16, 14, 12 px leave four lines; 10 px (half) two, still too high.
        Case{"never smaller than half the size", "aaaa bbbb cccc dddd", 20, 50, 20, kLeft,
             "px=10 w=50 h=40 [0,0 50,40] | aaaa bbbb@0,5 | cccc dddd@0,25"},
        Case{"one line is never set smaller for the box's height", "abc", 20, 100, 5, kCentre,
             "px=20 w=100 h=40 [0,0 100,40] | abc@35,10"},
        // Ten characters: 100 wide at 20 px, then 90, 80, 70 and 60 (at 12 px).
        Case{"a word wider than the box is set smaller", "abcdefghij", 20, 60, 100, kCentre,
             "px=12 w=60 h=24 [0,0 60,24] | abcdefghij@0,6"},
        // At 2 px (within a pixel of half of itself) the word stays 10 wide in a box of 4.
        Case{"a word that cannot fit overhangs both sides, and the extents say so", "abcdefghij", 2,
             4, 100, kCentre, "px=2 w=4 h=4 [-3,0 7,4] | abcdefghij@-3,1"},
        Case{"runs change with the face and the script; accents stay with their letter",
             "cafe\u0301 кот घर ★", 10, 0, 100, kLeft,
             "px=10 w=70 h=20 [0,0 70,20] | cafe\u0301@0,5 | кот(0 Cyrl)@30,5"
             " | घर(1 Deva)@50,2.5 | ★(2 -)@65,5"},
        Case{"runs change with the colour", "a <color=red>b c</color> d", 10, 100, 100, kLeft,
             "px=10 w=100 h=20 [0,0 100,20] | a@0,5 | b c{1,0,0}@10,5 | d@30,5"},
        // At 100 px a word of ten characters is 500 wide: three fit in a run of 2048 at most.
        Case{"a line wider than a run may be is cut into runs",
             "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee", 100, 0, 1000, kLeft,
             "px=100 w=2700 h=200 [0,0 2700,200] | aaaaaaaaaa bbbbbbbbbb cccccccccc@0,50"
             " | dddddddddd eeeeeeeeee@1650,50"},
        Case{"an empty text has no lines", "", 10, 100, 100, kCentre,
             "px=10 w=100 h=0 [0,0 100,0]"},
        Case{"nor has one of spaces and line breaks", "  \n \t\n ", 10, 0, 100, kCentre,
             "px=10 w=0 h=0 [0,0 0,0]"}));

TEST(TextLayout, LaysOutTheFirstFourKilobytesCutAtACharacter) {
  const std::string ascii(5000, 'a');
  EXPECT_EQ(text::laidOutPart(ascii), ascii.substr(0, text::kMaxLaidOutText));
  // A two-byte letter across the limit is left out whole.
  const std::string across = std::string(text::kMaxLaidOutText - 1, 'a') + "кот";
  EXPECT_EQ(text::laidOutPart(across), across.substr(0, text::kMaxLaidOutText - 1));
  EXPECT_EQ(text::laidOutPart("short"), "short");

  std::string huge;
  while (huge.size() < (1u << 20)) huge += "Кошка cat ";
  FixedWidths metrics;
  const auto whole = text::layOut(huge, kWhite, 10, 400, 100000, kLeft, metrics);
  const auto part = text::layOut(text::laidOutPart(huge), kWhite, 10, 400, 100000, kLeft, metrics);
  EXPECT_EQ(describe(whole), describe(part));
  EXPECT_LT(whole.h, 1000.0f);  // some 35 lines of 20 px, not 8700
}

}  // namespace
