#include "platform/text/markup.h"

#include "platform/scene/color.h"

#include <array>
#include <cctype>
#include <utility>

namespace eng {

namespace {

struct Named {
  const char* name;
  unsigned rgb;
};

// The colour names a text may use, with their usual web values.
constexpr std::array<Named, 22> kNames{{
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"white", 0xffffff},   {"yellow", 0xffff00},
}};

Color fromRgb(unsigned rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
          a};
}

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

}  // namespace

std::optional<Color> markupColor(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') return hexColor(v);
  std::string lower;
  for (char c : v) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& n : kNames)
    if (lower == n.name) return fromRgb(n.rgb);
  return std::nullopt;
}

std::vector<Span> parseMarkup(std::string_view text, Color base) {
  std::vector<Span> out;
  std::vector<Color> stack{base};
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    if (!out.empty() && out.back().color == stack.back()) {
      out.back().text += piece;
    } else {
      out.push_back({std::string(piece), stack.back()});
    }
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) {
      emit(text.substr(i));
      break;
    }
    emit(text.substr(i, lt - i));
    const std::string_view rest = text.substr(lt);
    if (rest.starts_with(kOpen)) {
      const std::size_t gt = rest.find('>');
      if (gt != std::string_view::npos) {
        if (auto c = markupColor(rest.substr(kOpen.size(), gt - kOpen.size()))) {
          c->a *= base.a;
          stack.push_back(*c);
          i = lt + gt + 1;
          continue;
        }
      }
    } else if (rest.starts_with(kClose) && stack.size() > 1) {
      stack.pop_back();
      i = lt + kClose.size();
      continue;
    }
    // Not a tag we understand: the '<' is text.
    emit("<");
    i = lt + 1;
  }
  return out;
}

std::string stripMarkup(std::string_view text) {
  std::string s;
  for (const auto& span : parseMarkup(text, {})) s += span.text;
  return s;
}

}  // namespace eng
