#include "platform/json.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace eng {

bool JsonNode::isArray() const {
  return j_ && j_->is_array();
}
bool JsonNode::isObject() const {
  return j_ && j_->is_object();
}
bool JsonNode::isString() const {
  return j_ && j_->is_string();
}
bool JsonNode::isNumber() const {
  return j_ && j_->is_number();
}
bool JsonNode::isBool() const {
  return j_ && j_->is_boolean();
}

std::size_t JsonNode::count() const {
  return j_ && (j_->is_array() || j_->is_object()) ? j_->size() : 0;
}

JsonNode JsonNode::at(std::size_t i) const {
  if (!j_ || !j_->is_array() || i >= j_->size()) return {};
  return JsonNode(&(*j_)[i]);
}

JsonNode JsonNode::member(std::string_view key) const {
  if (!j_ || !j_->is_object()) return {};
  auto it = j_->find(key);
  return it == j_->end() ? JsonNode() : JsonNode(&*it);
}

std::vector<std::string> JsonNode::keys() const {
  std::vector<std::string> out;
  if (j_ && j_->is_object())
    for (auto it = j_->begin(); it != j_->end(); ++it) out.push_back(it.key());
  return out;
}

std::optional<std::string> JsonNode::text() const {
  if (!j_ || j_->is_null() || j_->is_array() || j_->is_object()) return std::nullopt;
  if (j_->is_string()) return j_->get<std::string>();
  return j_->dump();
}

bool JsonNode::truth() const {
  auto t = text();
  if (!t) return false;
  std::string s = *t;
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  if (s.empty() || s == "false") return false;
  return true;
}

double JsonNode::number(double fallback) const {
  return j_ && j_->is_number() ? j_->get<double>() : fallback;
}

JsonDoc::JsonDoc() = default;
JsonDoc::~JsonDoc() = default;
JsonDoc::JsonDoc(JsonDoc&&) noexcept = default;
JsonDoc& JsonDoc::operator=(JsonDoc&&) noexcept = default;

JsonNode JsonDoc::root() const {
  return JsonNode(j_.get());
}

std::optional<JsonDoc> JsonDoc::parseFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string why;
  auto doc = parse(text, why);
  if (!doc) error = file.string() + ": " + why;
  return doc;
}

std::optional<JsonDoc> JsonDoc::parse(std::string_view text, std::string& error) {
  try {
    JsonDoc d;
    d.j_ = std::make_unique<nlohmann::json>(nlohmann::json::parse(text.begin(), text.end()));
    return d;
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is the 1-based offset of the character at which parsing failed.
    const std::size_t at = e.byte == 0 ? 0 : std::min<std::size_t>(e.byte - 1, text.size());
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        ++col;
      }
    }
    // The library's text reads "[json.exception.parse_error.N] parse error at line L, column C:
    // WHAT"; keep only WHAT, after our own position (counted in characters, not bytes).
    std::string what = e.what();
    if (auto p = what.find("parse error"); p != std::string::npos) {
      const auto colon = what.find(": ", p);
      what = colon == std::string::npos ? what.substr(p) : what.substr(colon + 2);
    }
    error = "line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what;
    return std::nullopt;
  }
}

}  // namespace eng
