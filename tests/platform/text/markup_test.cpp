// Colour markup in interface texts: which spans of text get which colour.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/text/markup.h"

namespace {

using eng::Color;
using eng::parseMarkup;
using eng::Span;

const Color kBase{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kYellow{1, 1, 0, 1};

struct Case {
  const char* what;
  const char* text;
  std::vector<Span> spans;
};

// A case prints as its description: the test list (and the test names made from it) then stays
// the same from build to build, where the bytes of its pointers would not.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class Markup : public ::testing::TestWithParam<Case> {};

TEST_P(Markup, SplitsTextIntoColouredSpans) {
  const Case& c = GetParam();
  EXPECT_EQ(parseMarkup(c.text, kBase), c.spans) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Markup,
    ::testing::Values(
        Case{"plain text", "Select animal", {{"Select animal", kBase}}},
        Case{"a named colour inside plain text",
             "I made it <color=yellow>for you</color>!",
             {{"I made it ", kBase}, {"for you", kYellow}, {"!", kBase}}},
        Case{"names ignore case", "<color=RED>a</color>", {{"a", kRed}}},
        Case{"hex colour", "<color=#FF0000>a</color>b", {{"a", kRed}, {"b", kBase}}},
        Case{"hex with alpha", "<color=#ff000080>a</color>", {{"a", Color{1, 0, 0, 128.0f / 255}}}},
        Case{"nested tags return to the outer colour",
             "<color=red>a<color=yellow>b</color>c</color>d",
             {{"a", kRed}, {"b", kYellow}, {"c", kRed}, {"d", kBase}}},
        Case{"an unclosed tag colours to the end",
             "x<color=red>rest",
             {{"x", kBase}, {"rest", kRed}}},
        Case{"a stray closing tag is text", "a</color>b", {{"a</color>b", kBase}}},
        Case{"an unknown colour is text",
             "<color=sparkly>a</color>",
             {{"<color=sparkly>a</color>", kBase}}},
        Case{"bad hex is text", "<color=#12345G>a", {{"<color=#12345G>a", kBase}}},
        Case{"short hex is text", "<color=#FFF>a", {{"<color=#FFF>a", kBase}}},
        Case{"an unterminated tag is text", "<color=red", {{"<color=red", kBase}}},
        Case{"other tags are text", "<b>x</b> < y", {{"<b>x</b> < y", kBase}}},
        Case{"empty tags leave nothing", "<color=red></color>", {}},
        Case{"multi-byte text is kept whole",
             "<color=red>घोड़ा</color> кот",
             {{"घोड़ा", kRed}, {" кот", kBase}}}));

TEST(Markup, TagColoursFadeWithTheText) {
  const auto spans = parseMarkup("<color=red>a</color>b", Color{0, 0, 1, 0.5f});
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].color, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(spans[1].color, (Color{0, 0, 1, 0.5f}));
}

}  // namespace
