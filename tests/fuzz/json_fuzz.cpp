// The JSON reader on any bytes: it parses or says why, and every node it gives can be walked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/storage/json.h"

namespace {
// Touches every node as a loader would (bounded by the reader's depth limit).
void walk(const eng::JsonNode& n) {
  (void)n.text();
  (void)n.truth();
  (void)n.number();
  (void)n.integer();
  for (std::size_t i = 0; i < n.count() && n.isArray(); ++i) walk(n.at(i));
  for (const auto& k : n.keys()) walk(n.member(k));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto doc =
      eng::JsonDoc::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (doc) walk(doc->root());
  return 0;
}
