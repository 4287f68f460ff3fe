// Reading texts.json: every language with every text, checked as a whole before the game uses it.
#include "core/texts.h"

#include <algorithm>

#include "platform/storage/json.h"

namespace game {

namespace {

struct GameMember {
  std::string_view key;
  std::string GameTexts::*member;
  bool required;
};
constexpr std::array<GameMember, 18> kGameMembers = {{
    {"select_animal", &GameTexts::selectAnimal, true},
    {"greeting", &GameTexts::greeting, true},
    {"exit", &GameTexts::exit, true},
    {"rate_note", &GameTexts::rateNote, true},
    {"rate", &GameTexts::rate, true},
    {"rate_ask", &GameTexts::rateAsk, true},
    {"gate_title", &GameTexts::gateTitle, true},
    {"gate_hint", &GameTexts::gateHint, true},
    {"gate_wait", &GameTexts::gateWait, true},
    {"where", &GameTexts::where, true},
    {"who_says", &GameTexts::whoSays, true},
    {"where_is", &GameTexts::whereIs, true},
    {"who_in_picture", &GameTexts::whoInPicture, true},
    {"night", &GameTexts::night, true},
    {"other_games", &GameTexts::otherGames, true},
    {"keep_playing", &GameTexts::keepPlaying, true},
    {"rate_note_button", &GameTexts::rateNoteByButton, false},
    {"rate_button", &GameTexts::rateByButton, false},
}};

// The members of "recorder", in RecorderText's order.
constexpr std::array<std::string_view, kRecorderTexts> kRecorderKeys = {
    "ready",     "has",     "recording", "waiting",     "recorded",      "kept",
    "discarded", "deleted", "none",      "silent",      "no_microphone", "refused",
    "no_sound",  "full",    "read_only", "confirm_all", "all_deleted",   "saving"};
constexpr std::array<std::string_view, kWordVariants.size()> kWordVariantKeys = {
    "ready", "has", "recording", "kept", "none"};

// The text `key` of `node` into `out`; false (and `error`) when it is not there or not a string.
bool readText(const eng::JsonNode& node, std::string_view where, std::string_view key,
              std::string& out, std::string& error) {
  const eng::JsonNode n = node.member(key);
  if (!n.isString()) {
    error = std::string(where) + std::string(key) + " is missing or not a text";
    return false;
  }
  out = n.text().value_or("");
  return true;
}

bool readLanguage(const eng::JsonNode& e, std::size_t i, LanguageTexts& l, std::string& error) {
  std::string where = "language " + std::to_string(i) + ": ";
  if (!e.isObject()) {
    error = where + "not an object";
    return false;
  }
  if (!readText(e, where, "code", l.code, error)) return false;
  if (l.code.empty()) {
    error = where + "code is empty";
    return false;
  }
  where = "language " + std::to_string(i) + " (" + l.code + "): ";
  if (!readText(e, where, "name", l.name, error) || !readText(e, where, "page", l.page, error))
    return false;
  const auto panel = e.member("panel").integer();
  if (!panel) {
    error = where + "panel is missing or not a whole number";
    return false;
  }
  l.panel = static_cast<int>(*panel);
  const eng::JsonNode game = e.member("game");
  for (const GameMember& m : kGameMembers) {
    if (!m.required && !game.member(m.key).exists()) continue;
    if (!readText(game, where + "game.", m.key, l.game.*m.member, error)) return false;
  }
  const eng::JsonNode rec = e.member("recorder");
  for (std::size_t k = 0; k < kRecorderKeys.size(); ++k)
    if (!readText(rec, where + "recorder.", kRecorderKeys[k], l.recorder.says[k], error))
      return false;
  const eng::JsonNode forWords = rec.member("for_words");
  for (std::size_t k = 0; k < kWordVariantKeys.size(); ++k)
    if (!readText(forWords, where + "recorder.for_words.", kWordVariantKeys[k],
                  l.recorder.forWords[k], error))
      return false;
  const eng::JsonNode words = rec.member("words");
  for (std::size_t k = 0; k < kRecordedWords.size(); ++k)
    if (!readText(words, where + "recorder.words.", kRecordedWords[k], l.recorder.words[k], error))
      return false;
  return true;
}

}  // namespace

std::optional<Texts> Texts::read(std::string_view json, std::string& error) {
  auto doc = eng::JsonDoc::parse(json, error);
  if (!doc) return std::nullopt;
  return fromJson(doc->root(), error);
}

std::shared_ptr<const Texts> Texts::load(const std::filesystem::path& file, std::string& error) {
  auto doc = eng::JsonDoc::parseFile(file, error);
  if (!doc) return nullptr;
  auto t = fromJson(doc->root(), error);
  if (!t) {
    error = file.string() + ": " + error;
    return nullptr;
  }
  return std::make_shared<const Texts>(std::move(*t));
}

std::optional<Texts> Texts::fromJson(const eng::JsonNode& root, std::string& error) {
  const eng::JsonNode list = root.member("languages");
  if (!list.isArray() || list.count() == 0) {
    error = "\"languages\" must be a non-empty array";
    return std::nullopt;
  }
  Texts t;
  t.languages_.resize(list.count());
  for (std::size_t i = 0; i < list.count(); ++i) {
    LanguageTexts& l = t.languages_[i];
    if (!readLanguage(list.at(i), i, l, error)) return std::nullopt;
    if (t.indexOf(l.code) != i) {  // an earlier language has its code
      error = "language " + std::to_string(i) + ": the code " + l.code + " is listed twice";
      return std::nullopt;
    }
  }
  // The panel's places are those of the languages, each once.
  std::vector<int> places;
  for (const LanguageTexts& l : t.languages_) places.push_back(l.panel);
  std::sort(places.begin(), places.end());
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i] != static_cast<int>(i)) {
      error = "the languages' panel places must be 0 to " + std::to_string(places.size() - 1) +
              ", each once";
      return std::nullopt;
    }
  const auto fallback = root.member("default").text();
  const auto at = fallback ? t.indexOf(*fallback) : std::nullopt;
  if (!at) {
    error = "\"default\" must be the code of one of the languages";
    return std::nullopt;
  }
  t.default_ = *at;
  return t;
}

const LanguageTexts* Texts::find(std::string_view code) const {
  const auto i = indexOf(code);
  return i ? &languages_[*i] : nullptr;
}

std::optional<std::size_t> Texts::indexOf(std::string_view code) const {
  for (std::size_t i = 0; i < languages_.size(); ++i)
    if (languages_[i].code == code) return i;
  return std::nullopt;
}

const LanguageTexts& Texts::of(std::string_view code) const {
  const LanguageTexts* l = find(code);
  return l ? *l : fallback();
}

}  // namespace game
