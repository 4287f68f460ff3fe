// The game's texts in each of its languages, read from the data file texts.json (which the web
// page's builder and the tests read too). The languages are listed in the order the language
// button steps through them; how many there are is how many the file lists.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class JsonNode;
}

namespace game {

// The texts the game writes in its scene, in one language (the members of "game").
struct GameTexts {
  std::string selectAnimal;  // the header's "select animal" prompt
  std::string greeting;      // the start screen's greeting
  std::string exit;          // the exit dialog's buttons
  std::string rateNote;      // the rating dialog's note
  std::string rate;          // the rating button
  std::string rateAsk;       // the feedback dialog's request
  std::string gateTitle;     // the grown-ups' gate's title (also the night screen's way to it)
  std::string gateHint;      // what the gate asks for
  std::string gateWait;      // the gate's pause after wrong answers ("%d": the seconds left)
  std::string where;         // the where-is-it quiz's header
  std::string whoSays;       // the header's question by sound
  std::string whereIs;       // the header's question by name ("%s": the animal's name)
  std::string whoInPicture;  // the header's question by picture
  std::string night;         // the night screen after the sleep timer
  std::string otherGames;    // the house adverts' title
  std::string keepPlaying;   // the full-screen advert's way back to the game
  // The rating note and button as the language button writes them (where they differ from
  // what the language panel writes: empty means the same).
  std::string rateNoteByButton;
  std::string rateByButton;
};

// What the recorder says (the members of "recorder").
enum class RecorderText {
  Ready,         // ready: waiting to record the name
  Has,           // has: the family's recording speaks for the name
  Recording,     // recording
  Waiting,       // waiting: nothing heard yet (the microphone's permission)
  Recorded,      // recorded: listen, keep or throw away
  Kept,          // kept
  Discarded,     // discarded
  Deleted,       // deleted
  None,          // none: nothing recorded to delete
  Silent,        // silent: the take held no sound
  NoMicrophone,  // no_microphone
  Refused,       // refused: the microphone may not be used
  NoSound,       // no_sound: the microphone gives nothing
  Full,          // full: no room for the take
  ReadOnly,      // read_only: the storage cannot be written
  ConfirmAll,    // confirm_all: deleting every recording asks first ("%N": how many)
  AllDeleted,    // all_deleted
  Saving,        // saving: the page is storing the take
};
inline constexpr std::size_t kRecorderTexts = 18;
static_assert(static_cast<std::size_t>(RecorderText::Saving) + 1 == kRecorderTexts);
// Those of RecorderText that speak of "the name", as they read for one of the game's words
// (the members of "recorder.for_words"), in this order.
inline constexpr std::array<RecorderText, 5> kWordVariants = {
    RecorderText::Ready, RecorderText::Has, RecorderText::Recording, RecorderText::Kept,
    RecorderText::None};
// The game's words the recorder records, as the pack's clips say them (the members of
// "recorder.words"), in this order.
inline constexpr std::array<std::string_view, 6> kRecordedWords = {
    "praise", "praise2", "retry", "who_says", "where_is", "who_in_picture"};

struct RecorderTexts {
  std::array<std::string, kRecorderTexts> says;            // by RecorderText
  std::array<std::string, kWordVariants.size()> forWords;  // by kWordVariants
  std::array<std::string, kRecordedWords.size()> words;    // by kRecordedWords
};

// One language's texts. Its "page_texts" are the web page's own, which the site builder writes
// into the page: the game does not read them.
struct LanguageTexts {
  std::string code;  // the game's code ("ru", "fi")
  std::string name;  // the language's own name ("Русский")
  std::string page;  // the web page's `lang` for it ("fil" for "fi")
  int panel = 0;     // its place on the language panel, which the language button steps on from
  GameTexts game;
  RecorderTexts recorder;
};

class Texts {
 public:
  // Reads the texts of `json`; nothing, and `error` says what is wrong, when they cannot be used
  // (not JSON, a language or a text missing, two languages of one code).
  static std::optional<Texts> read(std::string_view json, std::string& error);
  // Reads the file; `error` then names it.
  static std::shared_ptr<const Texts> load(const std::filesystem::path& file, std::string& error);

  std::size_t count() const { return languages_.size(); }
  // The language at place `i` of the language button's order.
  const LanguageTexts& at(std::size_t i) const { return languages_[i]; }
  // The language of `code`, or nothing.
  const LanguageTexts* find(std::string_view code) const;
  // Its place in the language button's order, or nothing.
  std::optional<std::size_t> indexOf(std::string_view code) const;
  // The language of `code`, or the default one (English) for a code of none of them.
  const LanguageTexts& of(std::string_view code) const;
  const LanguageTexts& fallback() const { return languages_[default_]; }

 private:
  static std::optional<Texts> fromJson(const eng::JsonNode& root, std::string& error);
  std::vector<LanguageTexts> languages_;  // in the language button's order, at least one
  std::size_t default_ = 0;
};

}  // namespace game
