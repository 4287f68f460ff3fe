// The catalogue data file and the rules that turn a record and a language into names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/controller.h"
#include "platform/storage/json.h"

namespace game {

bool Controller::LoadJson() {
  const std::string file = (engine().resources().root() / "music.json").string();
  eng::TextRef data = engine().resources().text("music.json");
  if (!data) {
    engine().fail(file + ": the catalogue data file is missing");
    return false;
  }
  std::string error;
  auto records = readCatalogue(data->text, error);
  if (!records) {
    engine().fail(file + ": " + error);
    return false;
  }
  catalogue.records = std::move(*records);
  return true;
}

auto Controller::readCatalogue(std::string_view text, std::string& error)
    -> std::optional<std::vector<AnimalRecord>> {
  auto doc = eng::JsonDoc::parse(text, error);
  if (!doc) return std::nullopt;
  const eng::JsonNode root = doc->root();
  if (!root.isArray()) {
    error = "the catalogue must be a JSON array of animal objects";
    return std::nullopt;
  }
  if (root.count() == 0) {
    error = "the catalogue holds no animal";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < root.count(); ++i) {
    if (!root.at(i).isObject()) {
      error = "element " + std::to_string(i) + " of the catalogue is not an object";
      return std::nullopt;
    }
  }
  std::vector<AnimalRecord> records(root.count());
  for (std::size_t i = 0; i < root.count(); ++i) {
    const eng::JsonNode e = root.at(i);
    AnimalRecord& q = records[i];
    auto field = [&](const char* key) { return e.member(key).text().value_or(""); };
    q.Image_Name = field("image1");
    q.Question = field("string1");
    q.Question_EN = field("string1_EN");
    q.Question_ES = field("string1_ES");
    q.Question_DE = field("string1_DE");
    q.Question_FR = field("string1_FR");
    q.Question_HI = field("string1_HI");
    q.Question_FI = field("string1_FI");
    q.Question_IN = field("string1_IN");
    q.SoundFile_Name = field("music");
    q.Text_Name = field("text1");
    q.hidden = e.member("skrit").truth();
  }
  return records;
}

// An unknown code falls through to English, but an empty translation is returned as it is. The
// result refers into q and lives no longer than that record.
const std::string& Controller::nameFor(const AnimalRecord& q, std::string_view code) {
  if (code == "ru") return q.Question;
  if (code == "es") return q.Question_ES;
  if (code == "fr") return q.Question_FR;
  if (code == "de") return q.Question_DE;
  if (code == "hi") return q.Question_HI;
  if (code == "fi") return q.Question_FI;
  if (code == "in") return q.Question_IN;
  return q.Question_EN;
}

std::string Controller::voiceSuffix(std::string_view code) {
  if (code == "ru") return "_golos";
  return "_golos_" + std::string(code);
}

// With the sound name "cat", "ru" gives "cat_golos" and "de" gives "cat_golos_de".
std::string Controller::nameVoice(const AnimalRecord& q, std::string_view code) {
  return q.SoundFile_Name + voiceSuffix(code);
}

// Russian is no exception here: "cat" in "ru" gives "cat_desc_ru".
std::string Controller::descriptionVoice(const AnimalRecord& q, std::string_view code) {
  return q.SoundFile_Name + "_desc_" + std::string(code);
}

void Controller::PlaySnd(std::string_view sm) {
  if (!music_src || sleepTimer.night) return;
  music_src->setClip(engine().resources().clip("Music/" + std::string(sm)));
  music_src->play();
}

}  // namespace game
