// A thin JSON reader over nlohmann::json: a node gives its element count, an element by index, a
// member by key, its value as text and as a truth value. Parse errors carry line and column.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

// Limits on what the reader accepts: data files are small and shallow, and a document beyond
// these is turned away before any of it is built.
inline constexpr std::size_t kJsonMaxBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kJsonMaxDepth = 128;

// The written form of each floating-point number of a document ("1.50", "1E2"), which the parsed
// value no longer holds: all in one text, found by the value's address.
class JsonNumberTexts {
 public:
  std::optional<std::string_view> find(const nlohmann::json* j) const;

 private:
  friend class JsonDoc;
  struct Entry {
    const nlohmann::json* at;
    std::uint32_t offset, length;
  };
  std::vector<Entry> entries_;  // by address
  std::string texts_;
};

class JsonNode {
 public:
  JsonNode() = default;  // the missing node
  explicit JsonNode(const nlohmann::json* j, const JsonNumberTexts* numbers = nullptr)
      : j_(j), numbers_(numbers) {}

  bool exists() const { return j_ != nullptr; }
  bool isArray() const;
  bool isObject() const;
  bool isString() const;
  bool isNumber() const;
  bool isBool() const;
  // Elements of an array, members of an object; 0 otherwise.
  std::size_t count() const;
  JsonNode at(std::size_t i) const;
  JsonNode member(std::string_view key) const;
  std::vector<std::string> keys() const;
  // Text of the value: a string's characters, a number's or literal's written form as in the
  // document (1.50 gives "1.50"); nothing for a missing node, null, an array or an object.
  std::optional<std::string> text() const;
  // Truth value: missing, empty or "false" (any case, blanks allowed) is false; "true" is true;
  // any other value is true.
  bool truth() const;
  double number(double fallback = 0) const;
  // An integer written without fraction or exponent, when it fits; nothing otherwise.
  std::optional<long long> integer() const;

 private:
  const nlohmann::json* j_ = nullptr;
  const JsonNumberTexts* numbers_ = nullptr;
};

class JsonDoc {
 public:
  JsonDoc();
  ~JsonDoc();
  JsonDoc(JsonDoc&&) noexcept;
  JsonDoc& operator=(JsonDoc&&) noexcept;
  // Parses `text`; on failure `error` says what is wrong and where ("line 3, column 7: ...").
  // Syntax errors, numbers beyond the range of a double, nesting deeper than kJsonMaxDepth and
  // texts over kJsonMaxBytes are all such failures.
  static std::optional<JsonDoc> parse(std::string_view text, std::string& error);
  // Reads and parses `file`; on failure `error` names the file ("FILE: cannot be read",
  // "FILE: line 3, column 7: ...").
  static std::optional<JsonDoc> parseFile(const std::filesystem::path& file, std::string& error);
  JsonNode root() const;

 private:
  std::unique_ptr<nlohmann::json> j_;
  std::unique_ptr<JsonNumberTexts> numbers_;
};

}  // namespace eng
