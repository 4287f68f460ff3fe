// The controller's state as one JSON line, for the headless runner's `state` command.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/controller.h"
#include "core/services.h"

namespace game {

namespace {

double clean(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return std::strtod(buf, nullptr);
}

nlohmann::ordered_json source(const eng::AudioSource* s) {
  if (!s) return nullptr;
  nlohmann::ordered_json j;
  j["clip"] = s->clip() ? nlohmann::ordered_json(s->clip()->name) : nullptr;
  j["playing"] = s->isPlaying();
  j["loop"] = s->loop();
  j["volume"] = clean(s->volume());
  j["pitch"] = clean(s->pitch());
  j["time"] = clean(s->time());
  return j;
}

}  // namespace

std::string Controller::stateJson() const {
  nlohmann::ordered_json j;
  j["bsound"] = bsound;
  j["TypePesnia"] = TypePesnia;
  j["chey_i"] = chey_i;
  j["gspeed"] = clean(gspeed);
  j["ID2"] = ID2;
  j["TimerSon"] = TimerSon;
  j["buildcat"] = buildcat;
  j["bfirststart"] = bfirststart;
  j["page"] = page;
  j["bc"] = bc;
  j["spaunimage"] = spaunimage;
  j["speed"] = speed;
  j["countgame"] = countgame;
  j["countlost"] = countlost;
  j["WinAnimal"] = WinAnimal;
  j["WinAnimalID"] = WinAnimalID;
  j["NajalID"] = NajalID;
  j["NajalBut"] = NajalBut;
  j["vvvv"] = vvvv;
  j["lng"] = lng;
  j["lngchetchik"] = language.place;
  j["timeNow"] = clean(lock.pressedAt);
  j["kr"] = kr;
  j["reccountik"] = reccountik;
  j["UZvuk"] = UZvuk;
  j["azbuka2"] = azbuka2;
  j["azbuka22"] = azbuka22;
  j["mas_proverka2"] = mas_proverka2;
  j["bc_ugadai"] = bc_ugadai;
  auto& qs = j["questions"] = nlohmann::ordered_json::array();
  for (const auto& q : questions) {
    nlohmann::ordered_json r;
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
    r["Down"] = q.Down;
    r["scrit"] = q.scrit;
    qs.push_back(std::move(r));
  }
  auto& pal = j["colorar"] = nlohmann::ordered_json::array();
  for (const auto& c : colorar) pal.push_back({clean(c.r), clean(c.g), clean(c.b), clean(c.a)});
  auto& spr = j["buttonSprites"] = nlohmann::ordered_json::array();
  for (const auto& p : buttonSprites) spr.push_back(p ? nlohmann::ordered_json(p->name) : nullptr);
  const eng::GameObject* last = Last.get();
  j["Last"] = last ? nlohmann::ordered_json(last->name()) : nullptr;
  const eng::GameObject* made = test.get();
  j["test"] = made ? nlohmann::ordered_json(made->name()) : nullptr;
  auto routines = engine().routines().names(this);
  for (auto& n : engine().routines().names(timerOwner())) routines.push_back(std::move(n));
  j["routines"] = routines;
  j["audio_src"] = source(audio_src);
  j["music_src"] = source(music_src);
  const eng::Scene& scene = gameObject().scene();
  j["ads"] = nullptr;
  j["analytics"] = nullptr;
  if (services_) {
    j["ads"] = nlohmann::ordered_json::parse(services_->advertState(scene));
    j["analytics"] = nlohmann::ordered_json::parse(services_->analyticsState(scene));
  }
  j["time"] = clean(engine().clock().time());
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace game
