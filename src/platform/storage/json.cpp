#include "platform/storage/json.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
  return JsonNode(&(*j_)[i], numbers_);
}

JsonNode JsonNode::member(std::string_view key) const {
  if (!j_ || !j_->is_object()) return {};
  auto it = j_->find(key);
  return it == j_->end() ? JsonNode() : JsonNode(&*it, numbers_);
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
  if (j_->is_number_float() && numbers_) {
    if (auto t = numbers_->find(j_)) return std::string(*t);
  }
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

std::optional<long long> JsonNode::integer() const {
  if (!j_) return std::nullopt;
  if (j_->is_number_unsigned()) {
    const auto u = j_->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (j_->is_number_integer()) return j_->get<long long>();
  return std::nullopt;
}

std::optional<std::string_view> JsonNumberTexts::find(const nlohmann::json* j) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), j,
                             [](const Entry& e, const nlohmann::json* at) { return e.at < at; });
  if (it == entries_.end() || it->at != j) return std::nullopt;
  return std::string_view(texts_).substr(it->offset, it->length);
}

JsonDoc::JsonDoc() = default;
JsonDoc::~JsonDoc() = default;
JsonDoc::JsonDoc(JsonDoc&&) noexcept = default;
JsonDoc& JsonDoc::operator=(JsonDoc&&) noexcept = default;

JsonNode JsonDoc::root() const {
  return JsonNode(j_.get(), numbers_.get());
}

namespace {

// "line L, column C" of the character at 0-based byte `at` of `text` (columns count characters).
std::string position(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The library's own message without its prefix: "[json.exception.parse_error.N] parse error at
// line L, column C: WHAT" gives WHAT, "[json.exception.out_of_range.N] WHAT" gives WHAT.
std::string reason(const std::string& what) {
  std::string out = what;
  if (!out.empty() && out[0] == '[')
    if (auto close = out.find("] "); close != std::string::npos) out = out.substr(close + 2);
  if (out.rfind("parse error", 0) == 0)
    if (auto colon = out.find(": "); colon != std::string::npos) out = out.substr(colon + 2);
  return out;
}

// A second reading of an already parsed text that notes where each floating-point number sits
// and how it was written. Where it sits is a step in a table of steps (a key or an index, and the
// step before it), shared by everything below the same place: a document of deeply nested long
// keys holding many numbers keeps each key once, not once for every number.
class NumberFinder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  static constexpr std::uint32_t kRoot = 0xFFFFFFFF;  // the document itself
  struct Step {
    std::uint32_t before;  // the step it follows, or kRoot
    bool byKey;            // a member's key (in keys), else an element's index
    std::uint32_t at, length;
  };
  struct Found {
    std::uint32_t step;
    std::uint32_t offset, length;  // in texts
  };
  std::vector<Step> steps;
  std::string keys;
  std::vector<Found> found;
  std::string texts;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t& s) override {
    const std::uint32_t step = frames_.empty() ? kRoot : stepInto(frames_.size() - 1);
    found.push_back(
        {step, static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(s.size())});
    texts += s;
    return scalar();
  }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override {
    frames_.push_back({true, {}, 0, kUnmade});
    return true;
  }
  bool key(string_t& k) override {
    frames_.back().key = k;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    frames_.push_back({false, {}, 0, kUnmade});
    return true;
  }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t at, const std::string& token,
                   const nlohmann::json::exception& e) override {
    failed = true;
    failedAt = at;
    // A number out of range is reported once read whole: point at its first character.
    if (e.id == 406 && !token.empty() && at >= token.size()) failedAt = at - token.size() + 1;
    why = reason(e.what());
    return false;
  }
  bool failed = false;
  std::size_t failedAt = 0;
  std::string why;

 private:
  static constexpr std::uint32_t kUnmade = 0xFFFFFFFE;
  struct Frame {
    bool object;
    std::string key;     // the member being read
    std::size_t index;   // the element being read
    std::uint32_t step;  // the step that leads to this container (kUnmade: none made yet)
  };
  // The step from container `i` to the value being read in it; the steps that lead to the
  // container are made first, once for all the numbers below it.
  std::uint32_t stepInto(std::size_t i) {
    Frame& f = frames_[i];
    if (f.step == kUnmade) f.step = i == 0 ? kRoot : stepInto(i - 1);
    Step s{f.step, f.object, 0, 0};
    if (f.object) {
      s.at = static_cast<std::uint32_t>(keys.size());
      s.length = static_cast<std::uint32_t>(f.key.size());
      keys += f.key;
    } else {
      s.at = static_cast<std::uint32_t>(f.index);
    }
    steps.push_back(s);
    return static_cast<std::uint32_t>(steps.size() - 1);
  }
  bool scalar() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  bool close() {
    frames_.pop_back();
    return scalar();
  }
  std::vector<Frame> frames_;
};

// Where each step of `finder` leads in `root` (null: nowhere), each step followed once.
class StepFollower {
 public:
  StepFollower(const nlohmann::json& root, const NumberFinder& finder)
      : root_(root),
        finder_(finder),
        to_(finder.steps.size(), nullptr),
        done_(finder.steps.size(), false) {}
  const nlohmann::json* follow(std::uint32_t step) {
    if (step == NumberFinder::kRoot) return &root_;
    if (done_[step]) return to_[step];
    const NumberFinder::Step& s = finder_.steps[step];
    const nlohmann::json* j = follow(s.before);
    const nlohmann::json* out = nullptr;
    if (j && s.byKey && j->is_object()) {
      auto it = j->find(std::string_view(finder_.keys).substr(s.at, s.length));
      if (it != j->end()) out = &*it;
    } else if (j && !s.byKey && j->is_array() && s.at < j->size()) {
      // A key given twice may have held an object first and an array last: an index into
      // what is no array finds nothing.
      out = &(*j)[s.at];
    }
    done_[step] = true;
    return to_[step] = out;
  }

 private:
  const nlohmann::json& root_;
  const NumberFinder& finder_;
  std::vector<const nlohmann::json*> to_;
  std::vector<bool> done_;
};

// Nesting is checked on the raw text before anything is built, so that a file of a million
// opening brackets is turned away at its first few hundred bytes.
std::optional<std::string> tooDeep(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonMaxDepth)
        return position(text, i) + ": nested deeper than " + std::to_string(kJsonMaxDepth) +
               " levels";
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<JsonDoc> JsonDoc::parseFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  if (size > kJsonMaxBytes) {
    error = file.string() + ": larger than " + std::to_string(kJsonMaxBytes / (1024 * 1024)) +
            " MB, too large for a data file";
    return std::nullopt;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string why;
  auto doc = parse(text, why);
  if (!doc) error = file.string() + ": " + why;
  return doc;
}

std::optional<JsonDoc> JsonDoc::parse(std::string_view text, std::string& error) {
  if (text.size() > kJsonMaxBytes) {
    error = "larger than " + std::to_string(kJsonMaxBytes / (1024 * 1024)) +
            " MB, too large for a data file";
    return std::nullopt;
  }
  if (auto deep = tooDeep(text)) {
    error = *deep;
    return std::nullopt;
  }
  // The event reading comes first: it reports every fault (syntax, and numbers beyond the range
  // of a double) with its place, and builds nothing but the list of written numbers.
  NumberFinder finder;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &finder) || finder.failed) {
    // The place is the 1-based offset of the character at which reading failed.
    const std::size_t at = finder.failedAt == 0 ? 0 : finder.failedAt - 1;
    error = position(text, at) + ": " + (finder.failed ? finder.why : "malformed");
    return std::nullopt;
  }
  try {
    JsonDoc d;
    d.j_ = std::make_unique<nlohmann::json>(nlohmann::json::parse(text.begin(), text.end()));
    d.numbers_ = std::make_unique<JsonNumberTexts>();
    // A key given twice keeps its last value: a number noted for the earlier one is dropped
    // when the value found there now is not a floating-point number, and the last one written
    // there is kept.
    StepFollower follower(*d.j_, finder);
    auto& entries = d.numbers_->entries_;
    entries.reserve(finder.found.size());
    for (const auto& f : finder.found)
      if (const nlohmann::json* j = follower.follow(f.step); j && j->is_number_float())
        entries.push_back({j, f.offset, f.length});
    // By value, and for one value in the order written (texts are appended as they are met).
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return a.at != b.at ? a.at < b.at : a.offset < b.offset;
    });
    // Of the entries for one value, the last written stays (moved to the front of its run).
    auto out = entries.begin();
    for (auto it = entries.begin(); it != entries.end();) {
      auto last = it;
      while (std::next(last) != entries.end() && std::next(last)->at == it->at) ++last;
      *out++ = *last;
      it = std::next(last);
    }
    entries.erase(out, entries.end());
    entries.shrink_to_fit();
    d.numbers_->texts_ = std::move(finder.texts);
    return d;
  } catch (const nlohmann::json::exception& e) {
    error = position(text, 0) + ": " + reason(e.what());
    return std::nullopt;
  }
}

}  // namespace eng
