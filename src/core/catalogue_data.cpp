// The catalogue data file and the rules that turn a record and a language into names.
#include <string>

#include "core/controller.h"
#include "platform/json.h"

namespace game {

bool Controller::LoadJson() {
  const std::string file = (engine().resources().root() / "music.json").string();
  eng::TextRef data = engine().resources().text("music.json");
  if (!data) {
    engine().fail(file + ": the catalogue data file is missing");
    return false;
  }
  std::string error;
  auto doc = eng::JsonDoc::parse(data->text, error);
  if (!doc) {
    engine().fail(file + ": " + error);
    return false;
  }
  const eng::JsonNode root = doc->root();
  if (!root.isArray()) {
    engine().fail(file + ": the catalogue must be a JSON array of animal objects");
    return false;
  }
  if (root.count() == 0) {
    engine().fail(file + ": the catalogue holds no animal");
    return false;
  }
  for (std::size_t i = 0; i < root.count(); ++i) {
    if (!root.at(i).isObject()) {
      engine().fail(file + ": element " + std::to_string(i) + " of the catalogue is not an object");
      return false;
    }
  }
  std::vector<AnimalRecord> records(root.count());
  for (std::size_t i = 0; i < root.count(); ++i) {
    const eng::JsonNode e = root.at(i);
    AnimalRecord& q = records[i];
    auto text = [&](const char* key) { return e.member(key).text().value_or(""); };
    q.Image_Name = text("image1");
    q.Question = text("string1");
    q.Question_EN = text("string1_EN");
    q.Question_ES = text("string1_ES");
    q.Question_DE = text("string1_DE");
    q.Question_FR = text("string1_FR");
    q.Question_HI = text("string1_HI");
    q.Question_FI = text("string1_FI");
    q.Question_IN = text("string1_IN");
    q.SoundFile_Name = text("music");
    q.Text_Name = text("text1");
    q.scrit = e.member("skrit").truth();
  }
  questions = std::move(records);
  return true;
}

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

std::string Controller::nameVoice(const AnimalRecord& q, std::string_view code) {
  return q.SoundFile_Name + voiceSuffix(code);
}

std::string Controller::descriptionVoice(const AnimalRecord& q, std::string_view code) {
  return q.SoundFile_Name + "_desc_" + std::string(code);
}

void Controller::PlaySnd(std::string_view sm) {
  if (!music_src) return;
  music_src->setClip(engine().resources().clip("Music/" + std::string(sm)));
  music_src->play();
}

}  // namespace game
