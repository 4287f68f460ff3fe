#include "headless/headless.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "frontend/options.h"
#include "frontend/parse.h"
#include "frontend/script.h"
#include "game/boot.h"
#include "platform/engine/inspect.h"
#include "platform/scene/elements.h"

namespace headless {

namespace fs = std::filesystem;

using frontend::parseSeconds;
using frontend::parseWhole;

namespace {

// The longest a single `wait` or `frames` may run: a simulated day at the default 100 frames a
// second. A longer span is a typo or an attack, not a test, and would keep the runner busy for
// hours.
constexpr double kMaxWaitSeconds = 86400;
constexpr long kMaxFrames = 86400L * 100;

// Rounds a float to the digits it was written with, so 0.07f prints as 0.07.
double clean(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
  return std::strtod(buf, nullptr);
}

nlohmann::ordered_json vecJson(eng::Vec3 v) {
  return {clean(v.x), clean(v.y), clean(v.z)};
}
nlohmann::ordered_json colorJson(eng::Color c) {
  return {clean(c.r), clean(c.g), clean(c.b), clean(c.a)};
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  frontend::OptionReader r(args);
  while (r.next()) {
    const std::string a = r.arg();
    auto value = [&]() -> std::optional<std::string> {
      const std::string* v = r.value(error);
      if (!v) return std::nullopt;
      return *v;
    };
    if (a == "--assets") {
      auto v = value();
      if (!v) return std::nullopt;
      o.assets = *v;
    } else if (a == "--data") {
      auto v = value();
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else if (a == "--system-language") {
      auto v = value();
      if (!v) return std::nullopt;
      o.systemLanguage = *v;
    } else if (a == "--pref") {
      auto v = value();
      if (!v) return std::nullopt;
      const auto eq = v->find('=');
      int n = 0;
      if (eq == std::string::npos || eq == 0 || !parseWhole(v->substr(eq + 1), n)) {
        error = "--pref expects KEY=INT, got '" + *v + "'";
        return std::nullopt;
      }
      o.prefs[v->substr(0, eq)] = n;
    } else if (a == "--prefs") {
      auto v = value();
      if (!v) return std::nullopt;
      o.prefsFile = fs::path(*v);
    } else if (a == "--prefs-dir") {
      auto v = value();
      if (!v) return std::nullopt;
      o.prefsDir = fs::path(*v);
    } else if (a == "--mic") {
      auto v = value();
      if (!v) return std::nullopt;
      o.mic = fs::path(*v);
    } else if (a == "--seed") {
      auto v = value();
      if (!v) return std::nullopt;
      if (!parseWhole(*v, o.seed)) {
        error = "--seed expects a whole number, got '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--fps") {
      auto v = value();
      if (!v) return std::nullopt;
      if (!parseWhole(*v, o.fps) || o.fps < 1 || o.fps > 10000) {
        error = "--fps expects a number of frames per second from 1 to 10000, got '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--screen") {
      auto v = value();
      if (!v) return std::nullopt;
      if (!frontend::parseSize(*v, o.screenW, o.screenH)) {
        error = "--screen expects WIDTHxHEIGHT, got '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--ad-load-seconds") {
      auto v = value();
      if (!v) return std::nullopt;
      double s = 0;
      if (!parseSeconds(*v, s)) {
        error = "--ad-load-seconds expects a number of seconds, got '" + *v + "'";
        return std::nullopt;
      }
      o.settings["ads.load_seconds"] = *v;
    } else if (a == "--ad-fill") {
      auto v = value();
      if (!v) return std::nullopt;
      if (*v != "never" && *v != "always") {
        error = "--ad-fill expects 'never' (or 'always'), got '" + *v + "'";
        return std::nullopt;
      }
      o.settings["ads.fill"] = *v;
    } else if (a == "--analytics") {
      auto v = value();
      if (!v) return std::nullopt;
      if (*v != "available" && *v != "unavailable") {
        error = "--analytics expects 'available' or 'unavailable', got '" + *v + "'";
        return std::nullopt;
      }
      o.settings["analytics.status"] = *v;
    } else if (a == "-" || a.empty() || a[0] != '-') {
      if (!o.script.empty()) {
        error = "only one script can be given";
        return std::nullopt;
      }
      o.script = a;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

Session::Session(const Options& o, std::FILE* out, bool keepLines)
    : opt_(o), out_(out), keep_(keepLines), log_(out, keepLines) {}

Session::~Session() = default;

void Session::print(const std::string& line) {
  if (out_) {
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
  }
  if (keep_) lines().push_back(line);
}

bool Session::start(std::string& error) {
  const fs::path settingsFile = opt_.dataDir / "settings.json";
  if (fs::exists(settingsFile) && !settings_.load(settingsFile, error)) return false;
  for (auto& [k, v] : opt_.settings) settings_.set(k, v);
  resources_ = std::make_unique<eng::Resources>(opt_.assets, log_);
  if (opt_.prefsFile)
    prefs_ = std::make_unique<eng::FilePrefs>(*opt_.prefsFile, log_);
  else if (opt_.prefsDir)
    prefs_ = std::make_unique<eng::FilePrefs>(*opt_.prefsDir / "prefs.json", log_);
  else
    prefs_ = std::make_unique<eng::MemoryPrefs>();
  for (auto& [k, v] : opt_.prefs) prefs_->setInt(k, v);
  device_ = std::make_unique<eng::sim::SimDevice>(opt_.systemLanguage, log_);
  eng::Platform p{log_,      *resources_, *prefs_, *device_,
                  settings_, opt_.seed,   nullptr, eng::Screen{opt_.screenW, opt_.screenH}};
  engine_ = std::make_unique<eng::Engine>(p);
  log_.setClock(&engine_->clock());
  if (opt_.prefsDir) {
    voices_ = std::make_unique<eng::VoiceStore>(*opt_.prefsDir / "voices", log_);
    engine_->useVoices(voices_.get());
  }
  if (opt_.mic) {
    mic_ = std::make_unique<eng::sim::SimMicrophone>(engine_->clock(), log_);
    if (!mic_->load(*opt_.mic, error)) return false;
    engine_->useMicrophone(mic_.get());
  }
  eng::SceneInfo info;
  if (!game::boot(*engine_, opt_.dataDir, info, error)) return false;
  return true;
}

eng::GameObject* Session::select(const std::string& sel) const {
  std::string head = sel, path;
  if (auto slash = sel.find('/'); slash != std::string::npos) {
    head = sel.substr(0, slash);
    path = sel.substr(slash);
  }
  eng::Scene& scene = engine_->scene();
  eng::GameObject* o = nullptr;
  std::string base = head;
  std::size_t k = 0;
  bool indexed = false;
  if (auto hash = head.rfind('#'); hash != std::string::npos) {
    if (!parseWhole(head.substr(hash + 1), k)) return nullptr;
    base = head.substr(0, hash);
    indexed = true;
  }
  if (base.rfind("tag:", 0) == 0) {
    const std::string tag = base.substr(4);
    std::size_t n = 0;
    scene.forEachWithTag(tag, [&](eng::GameObject& g) {
      if (!o && n++ == k) o = &g;
    });
  } else if (indexed) {
    o = scene.findAny(base, k);
  } else {
    o = scene.find(base);
    if (!o) o = scene.findAny(base);
  }
  std::size_t pos = 0;
  while (o && pos < path.size()) {
    const std::size_t next = path.find('/', pos + 1);
    const std::string part =
        path.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    std::size_t i = 0;
    if (!parseWhole(part, i)) return nullptr;
    o = o->child(i);
    pos = next == std::string::npos ? path.size() : next;
  }
  return o;
}

std::string dumpObject(const eng::GameObject* o, const eng::View* view) {
  if (!o) return "null";
  nlohmann::ordered_json j;
  j["name"] = o->name();
  j["tag"] = o->tag();
  j["active"] = o->activeSelf();
  j["activeInHierarchy"] = o->activeInHierarchy();
  const auto* text = o->get<eng::Text>();
  j["text"] = text ? nlohmann::ordered_json(text->text) : nullptr;
  j["textColor"] = text ? colorJson(text->color) : nullptr;
  const auto* image = o->get<eng::Image>();
  j["image"] = image && image->picture ? nlohmann::ordered_json(image->picture->name) : nullptr;
  j["imageColor"] = image ? colorJson(image->color) : nullptr;
  j["localPosition"] = vecJson(o->localPosition());
  j["position"] = vecJson(o->position());
  j["scale"] = vecJson(o->localScale());
  if (const auto* a = o->get<eng::Animation>())
    j["anim"] = {{"an", a->an}, {"speed", clean(a->speed)}, {"enabled", a->enabled}};
  else
    j["anim"] = nullptr;
  j["childCount"] = o->childCount();
  // Where it is on the screen, in pixels, rounded to tenths.
  const auto rect = view ? view->rectOf(*o) : std::nullopt;
  if (rect) {
    auto tenth = [](float v) { return std::round(static_cast<double>(v) * 10) / 10; };
    j["rect"] = {tenth((*rect)[0]), tenth((*rect)[1]), tenth((*rect)[2]), tenth((*rect)[3])};
  } else {
    j["rect"] = nullptr;
  }
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Session::nextFrame() {
  // Frame n runs at n/fps seconds exactly (to the microsecond), also when fps does not divide a
  // second: the frame steps vary by a microsecond instead of the clock drifting.
  const auto fps = static_cast<eng::Micros>(opt_.fps);
  const auto n = static_cast<eng::Micros>(engine_->clock().frame());
  engine_->frame((n + 1) * eng::kMicrosPerSecond / fps - n * eng::kMicrosPerSecond / fps);
}

void Session::runFor(eng::Micros us) {
  const eng::Micros target = engine_->clock().now() + us;
  while (engine_->clock().now() < target && !device_->quitRequested() && !engine_->failed())
    nextFrame();
}

Session::Result Session::execute(const std::string& raw, std::string& error) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#') return Result::Ok;
  line = line.substr(first);
  // Blanks at the end are dropped, except in what `type` types: its text is kept exactly.
  const std::string untrimmed = line;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  const auto sp = line.find(' ');
  const std::string cmd = line.substr(0, sp);
  const std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
  // The selector of commands that take one; what follows it is the command's text.
  const auto selEnd = rest.find(' ');
  const std::string sel = rest.substr(0, selEnd);
  const std::string tail = selEnd == std::string::npos ? "" : rest.substr(selEnd + 1);
  auto needObject = [&](bool active) -> eng::GameObject* {
    if (sel.empty()) {
      error = cmd + " needs an object";
      return nullptr;
    }
    eng::GameObject* o = select(sel);
    if (!o) {
      error = "no object '" + sel + "'";
    } else if (active && !o->activeInHierarchy()) {
      error = "object '" + sel + "' is not active";
      o = nullptr;
    }
    return o;
  };
  auto finish = [&]() {
    if (engine_->failed()) {
      error = engine_->failure();
      return Result::Failed;
    }
    return device_->quitRequested() ? Result::Quit : Result::Ok;
  };

  if (cmd == "wait") {
    double s = 0;
    if (!parseSeconds(rest, s)) {
      error = "wait expects a number of seconds, got '" + rest + "'";
      return Result::Error;
    }
    if (s > kMaxWaitSeconds || s * opt_.fps > static_cast<double>(kMaxFrames)) {
      error = "wait " + rest + " is too long: at most " +
              std::to_string(static_cast<long>(kMaxWaitSeconds)) + " seconds and " +
              std::to_string(kMaxFrames) + " frames at a time";
      return Result::Error;
    }
    runFor(eng::toMicros(s));
  } else if (cmd == "frames") {
    long n = 0;
    if (!parseWhole(rest, n) || n < 0) {
      error = "frames expects a number of frames, got '" + rest + "'";
      return Result::Error;
    }
    if (n > kMaxFrames) {
      error = "frames " + rest + " is too many: at most " + std::to_string(kMaxFrames) +
              " frames at a time";
      return Result::Error;
    }
    for (long i = 0; i < n && !device_->quitRequested() && !engine_->failed(); ++i) nextFrame();
  } else if (cmd == "click") {
    eng::GameObject* o = needObject(true);
    if (!o) return Result::Error;
    auto* b = o->get<eng::Button>();
    if (!b || !b->hasBindings()) {
      error = "object '" + sel + "' has no click binding";
      return Result::Error;
    }
    b->click();
  } else if (cmd == "down" || cmd == "up") {
    eng::GameObject* o = needObject(true);
    if (!o) return Result::Error;
    auto* p = o->get<eng::PointerBindings>();
    const auto* list = p ? (cmd == "down" ? &p->down : &p->up) : nullptr;
    if (!list || list->empty()) {
      error = "object '" + sel + "' has no pointer-" + cmd + " binding";
      return Result::Error;
    }
    eng::runActions(*list);
  } else if (cmd == "tap") {
    // A touch at screen pixels, hit-tested as the desktop and the web do: down and up at once,
    // or held down for the seconds given.
    const auto sp1 = rest.find(' ');
    const auto sp2 = sp1 == std::string::npos ? sp1 : rest.find(' ', sp1 + 1);
    double x = 0, y = 0, hold = 0;
    const bool ok =
        sp1 != std::string::npos && frontend::parsePlainSeconds(rest.substr(0, sp1), x) &&
        frontend::parsePlainSeconds(
            rest.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1),
            y) &&
        (sp2 == std::string::npos || parseSeconds(rest.substr(sp2 + 1), hold));
    if (!ok) {
      error = "tap expects X Y [SECONDS], got '" + rest + "'";
      return Result::Error;
    }
    const eng::Screen screen = engine_->screen();
    if (x >= screen.width || y >= screen.height) {
      error = "tap " + rest + " lies outside the screen " + std::to_string(screen.width) + "x" +
              std::to_string(screen.height);
      return Result::Error;
    }
    if (hold > kMaxWaitSeconds || hold * opt_.fps > static_cast<double>(kMaxFrames)) {
      error = "tap " + rest + " holds too long: at most " +
              std::to_string(static_cast<long>(kMaxWaitSeconds)) + " seconds";
      return Result::Error;
    }
    const auto px = static_cast<float>(x), py = static_cast<float>(y);
    const eng::View view = eng::View::fit(screen.width, screen.height, engine_->layout());
    pointers_.down(engine_->scene(), view, 0, px, py);
    if (hold > 0) runFor(eng::toMicros(hold));
    // The layout may have changed while the finger was down; it is let go where it is now.
    const eng::View after = eng::View::fit(screen.width, screen.height, engine_->layout());
    pointers_.up(engine_->scene(), after, 0, px, py);
  } else if (cmd == "key") {
    if (rest != "back") {
      error = "only 'key back' is known, got 'key " + rest + "'";
      return Result::Error;
    }
    engine_->input().pressBack();
  } else if (cmd == "type") {
    eng::GameObject* o = needObject(true);
    if (!o) return Result::Error;
    auto* f = o->get<eng::InputField>();
    if (!f) {
      error = "object '" + sel + "' is not an input field";
      return Result::Error;
    }
    // Everything after the single space that follows the selector, trailing blanks included.
    const auto textAt = sp + 1 + selEnd + 1;
    f->text =
        selEnd == std::string::npos || textAt > untrimmed.size() ? "" : untrimmed.substr(textAt);
  } else if (cmd == "show" || cmd == "hide") {
    eng::GameObject* o = needObject(false);
    if (!o) return Result::Error;
    o->setActive(cmd == "show");
  } else if (cmd == "call") {
    if (sel.empty()) {
      error = "call needs an operation";
      return Result::Error;
    }
    eng::GameObject* gm = engine_->scene().findAny("GameManager");
    bool done = false;
    if (gm)
      for (auto& c : gm->components())
        if (c->invoke(sel, tail)) {
          done = true;
          break;
        }
    if (!done) {
      error = "no operation '" + sel + "' (or bad arguments '" + tail + "')";
      return Result::Error;
    }
  } else if (cmd == "dump") {
    if (sel.empty()) {
      error = "dump needs an object";
      return Result::Error;
    }
    const eng::Screen screen = engine_->screen();
    const eng::View view = eng::View::fit(screen.width, screen.height, engine_->layout());
    print(dumpObject(select(sel), &view));
  } else if (cmd == "state") {
    eng::GameObject* gm = engine_->scene().findAny("GameManager");
    const eng::StateReporter* rep = nullptr;
    if (gm)
      for (auto& c : gm->components())
        if ((rep = dynamic_cast<const eng::StateReporter*>(c.get()))) break;
    if (!rep) {
      error = "the scene has no game controller to report";
      return Result::Error;
    }
    print(rep->stateJson());
  } else {
    error = "unknown command '" + cmd + "'";
    return Result::Error;
  }
  return finish();
}

int run(const std::vector<std::string>& args, const fs::path& defaultAssets,
        const fs::path& dataDir) {
  std::string error;
  auto opt = parseOptions(args, error);
  if (!opt) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  if (opt->assets.empty()) opt->assets = defaultAssets;
  if (opt->dataDir.empty()) opt->dataDir = dataDir;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (!opt->script.empty() && opt->script != "-") {
    file.open(opt->script);
    if (!file) {
      std::cerr << "error: cannot read script '" << opt->script << "'\n";
      return 2;
    }
    in = &file;
  }
  Session session(*opt, stdout);
  if (!session.start(error)) {
    std::fflush(stdout);
    std::cerr << "error: " << error << "\n";
    return 1;
  }
  std::fflush(stdout);
  const auto end = frontend::playScript(
      *in, [&](const std::string& line, std::string& err) { return session.execute(line, err); },
      error, [] { std::fflush(stdout); });
  if (end == frontend::ScriptEnd::Error || end == frontend::ScriptEnd::Failed)
    std::cerr << "error: " << error << "\n";
  return frontend::exitStatus(end);
}

}  // namespace headless
