// Colours written as text: "#RRGGBB" or "#RRGGBBAA" in hexadecimal digits (either case), as the
// scene file and the texts' colour markup write them.
#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/types.h"

namespace eng {

// The colour `text` writes, each channel 0..1 (alpha 1 when it has none); nothing for any
// other text.
std::optional<Color> hexColor(std::string_view text);

}  // namespace eng
