// The controller's state as one JSON line, for the headless runner's `state` command: one table
// that maps each of the runner's keys, in the order it prints them, to where the game keeps it.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/controller.h"
#include "core/services.h"
#include "platform/engine/numbers.h"

namespace game {

namespace {

using Json = nlohmann::ordered_json;

Json source(const eng::AudioSource* s) {
  if (!s) return nullptr;
  Json j;
  j["clip"] = s->clip() ? Json(s->clip()->name) : nullptr;
  j["playing"] = s->isPlaying();
  j["loop"] = s->loop();
  j["volume"] = eng::roundForJson(s->volume());
  j["pitch"] = eng::roundForJson(s->pitch());
  j["time"] = eng::roundForJson(s->time());
  return j;
}

Json record(const AnimalRecord& q) {
  Json r;
  r["Question"] = q.Question;
  r["Question_EN"] = q.Question_EN;
  r["Question_ES"] = q.Question_ES;
  r["Question_FR"] = q.Question_FR;
  r["Question_DE"] = q.Question_DE;
  r["Question_HI"] = q.Question_HI;
  r["Question_FI"] = q.Question_FI;
  r["Question_IN"] = q.Question_IN;
  r["SoundFile_Name"] = q.SoundFile_Name;
  r["Image_Name"] = q.Image_Name;
  r["Text_Name"] = q.Text_Name;
  r["Down"] = q.selected;
  r["scrit"] = q.hidden;
  return r;
}

Json objectName(const eng::ObjectRef& ref) {
  const eng::GameObject* o = ref.get();
  return o ? Json(o->name()) : nullptr;
}

}  // namespace

std::string Controller::stateJson() const {
  using Key = Json (*)(const Controller&);
  // The runner's key, and its value.
  static constexpr std::pair<const char*, Key> kKeys[] = {
      {"bsound", [](const Controller& c) -> Json { return c.sequencer.sounding; }},
      {"TypePesnia",
       [](const Controller& c) -> Json { return static_cast<int>(c.sequencer.mode); }},
      {"chey_i", [](const Controller& c) -> Json { return c.quizzes.question; }},
      {"gspeed",
       [](const Controller& c) -> Json { return eng::roundForJson(c.player.animalSpeed); }},
      {"ID2", [](const Controller& c) -> Json { return c.catalogue.selected; }},
      {"TimerSon", [](const Controller& c) -> Json { return c.sleepTimer.length; }},
      {"buildcat", [](const Controller& c) -> Json { return c.catalogue.building; }},
      {"bfirststart", [](const Controller& c) -> Json { return c.sequencer.firstPlay; }},
      {"page", [](const Controller& c) -> Json { return c.catalogue.builtPage; }},
      {"bc", [](const Controller& c) -> Json { return c.catalogue.shownPage; }},
      {"spaunimage", [](const Controller& c) -> Json { return c.catalogue.cardOpen; }},
      {"speed", [](const Controller& c) -> Json { return c.player.speedStep; }},
      {"countgame", [](const Controller& c) -> Json { return c.whereIsIt.questionNumber; }},
      {"countlost", [](const Controller& c) -> Json { return c.whereIsIt.wrongAnswers; }},
      {"WinAnimal", [](const Controller& c) -> Json { return c.whereIsIt.asked; }},
      {"WinAnimalID", [](const Controller& c) -> Json { return c.whereIsIt.askedButton; }},
      {"NajalID", [](const Controller& c) -> Json { return c.whereIsIt.pressed; }},
      {"NajalBut", [](const Controller& c) -> Json { return c.whereIsIt.pressedButton; }},
      {"vvvv", [](const Controller& c) -> Json { return c.whereIsIt.pictureVariant; }},
      {"lng", [](const Controller& c) -> Json { return c.lng; }},
      {"lngchetchik", [](const Controller& c) -> Json { return c.language.place; }},
      {"timeNow", [](const Controller& c) -> Json { return eng::roundForJson(c.lock.pressedAt); }},
      {"kr", [](const Controller& c) -> Json { return c.catalogue.cardVariant; }},
      {"reccountik", [](const Controller& c) -> Json { return c.playsForBanner; }},
      {"UZvuk", [](const Controller& c) -> Json { return static_cast<int>(c.quizzes.mode); }},
      {"azbuka2", [](const Controller& c) -> Json { return c.quizzes.pending; }},
      {"azbuka22", [](const Controller& c) -> Json { return c.whereIsIt.candidates; }},
      {"mas_proverka2", [](const Controller& c) -> Json { return c.whereIsIt.answers; }},
      {"bc_ugadai", [](const Controller& c) -> Json { return c.quizzes.pendingPage; }},
      {"questions",
       [](const Controller& c) -> Json {
         Json qs = Json::array();
         for (const auto& q : c.catalogue.records) qs.push_back(record(q));
         return qs;
       }},
      {"colorar",
       [](const Controller& c) -> Json {
         Json pal = Json::array();
         for (const auto& k : c.colorar)
           pal.push_back({eng::roundForJson(k.r), eng::roundForJson(k.g), eng::roundForJson(k.b),
                          eng::roundForJson(k.a)});
         return pal;
       }},
      {"buttonSprites",
       [](const Controller& c) -> Json {
         Json spr = Json::array();
         for (const auto& p : c.buttonSprites) spr.push_back(p ? Json(p->name) : nullptr);
         return spr;
       }},
      {"Last", [](const Controller& c) -> Json { return objectName(c.catalogue.lastTouched); }},
      {"test", [](const Controller& c) -> Json { return objectName(c.catalogue.lastMade); }},
      {"routines",
       [](const Controller& c) -> Json {
         auto routines = c.engine().routines().names(&c);
         for (auto& n : c.engine().routines().names(c.timerOwner()))
           routines.push_back(std::move(n));
         return routines;
       }},
      {"audio_src", [](const Controller& c) -> Json { return source(c.audio_src); }},
      {"music_src", [](const Controller& c) -> Json { return source(c.music_src); }},
      {"ads",
       [](const Controller& c) -> Json {
         if (!c.services_) return nullptr;
         return Json::parse(c.services_->advertState(c.gameObject().scene()));
       }},
      {"analytics",
       [](const Controller& c) -> Json {
         if (!c.services_) return nullptr;
         return Json::parse(c.services_->analyticsState(c.gameObject().scene()));
       }},
      {"time",
       [](const Controller& c) -> Json { return eng::roundForJson(c.engine().clock().time()); }},
  };
  Json j;
  for (const auto& [key, value] : kKeys) j[key] = value(*this);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace game
