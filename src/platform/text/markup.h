// Colour markup in interface texts: "<color=NAME>…</color>" and "<color=#RRGGBB>…</color>"
// (also "#RRGGBBAA"), nestable. Parsed into spans of plain text, each with its colour, so that
// the text layout (text_layout.h) can set them in runs of their colours; tags that are not
// understood stay in the text as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/types.h"

namespace eng {

struct Span {
  std::string text;
  Color color;
  friend bool operator==(const Span&, const Span&) = default;
};

// A colour by name ("red", "yellow", ...) or "#RRGGBB" / "#RRGGBBAA"; nothing when unknown.
std::optional<Color> markupColor(std::string_view value);

// Splits `text` into spans; text outside any colour tag has `base`. A tag's colour keeps the
// base alpha multiplied in, so a fading text fades its coloured words too. Adjacent spans of one
// colour are merged; empty spans are dropped.
std::vector<Span> parseMarkup(std::string_view text, Color base);

// The text without its colour tags.
std::string stripMarkup(std::string_view text);

}  // namespace eng
