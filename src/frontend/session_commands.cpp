// The commands of a simulated run, one handler each, and the table execute() looks them up in.
#include <string>

#include "frontend/dump.h"
#include "frontend/parse.h"
#include "frontend/session.h"
#include "platform/engine/inspect.h"
#include "platform/scene/elements.h"
#include "platform/scene/view.h"

namespace frontend {

namespace {

// The longest a single `wait` or `frames` may run: a simulated day at the default 100 frames a
// second. A longer span is a typo or an attack, not a test, and would keep the runner busy for
// hours.
constexpr double kMaxWaitSeconds = 86400;
constexpr long kMaxFrames = 86400L * 100;

// The game's controller: the first component of the scene's "GameManager" of type T.
template <class T>
T* controllerPart(eng::Engine& engine) {
  eng::GameObject* gm = engine.scene().findAny("GameManager");
  if (!gm) return nullptr;
  for (auto& c : gm->components())
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

}  // namespace

std::span<const Session::Command> Session::commands() {
  static const Command kCommands[] = {
      {"wait", &Session::wait},       {"frames", &Session::frames}, {"click", &Session::click},
      {"down", &Session::pointer},    {"up", &Session::pointer},    {"tap", &Session::tap},
      {"key", &Session::key},         {"type", &Session::type},     {"show", &Session::showOrHide},
      {"hide", &Session::showOrHide}, {"call", &Session::call},     {"dump", &Session::dump},
      {"state", &Session::state},
  };
  return kCommands;
}

eng::GameObject* Session::needObject(const Line& line, bool active, std::string& error) {
  if (line.sel.empty()) {
    error = line.cmd + " needs an object";
    return nullptr;
  }
  eng::GameObject* o = select(line.sel);
  if (!o) {
    error = "no object '" + line.sel + "'";
  } else if (active && !o->activeInHierarchy()) {
    error = "object '" + line.sel + "' is not active";
    o = nullptr;
  }
  return o;
}

Session::Result Session::wait(const Line& line, std::string& error) {
  double s = 0;
  if (!parseSeconds(line.rest, s)) {
    error = "wait expects a number of seconds, got '" + line.rest + "'";
    return Result::Error;
  }
  if (s > kMaxWaitSeconds || s * opt_.fps > static_cast<double>(kMaxFrames)) {
    error = "wait " + line.rest + " is too long: at most " +
            std::to_string(static_cast<long>(kMaxWaitSeconds)) + " seconds and " +
            std::to_string(kMaxFrames) + " frames at a time";
    return Result::Error;
  }
  runFor(eng::toMicros(s));
  return Result::Ok;
}

Session::Result Session::frames(const Line& line, std::string& error) {
  long n = 0;
  if (!parseWhole(line.rest, n) || n < 0) {
    error = "frames expects a number of frames, got '" + line.rest + "'";
    return Result::Error;
  }
  if (n > kMaxFrames) {
    error = "frames " + line.rest + " is too many: at most " + std::to_string(kMaxFrames) +
            " frames at a time";
    return Result::Error;
  }
  for (long i = 0; i < n && !stopped(); ++i) nextFrame();
  return Result::Ok;
}

Session::Result Session::click(const Line& line, std::string& error) {
  eng::GameObject* o = needObject(line, true, error);
  if (!o) return Result::Error;
  auto* b = o->get<eng::Button>();
  if (!b || !b->hasBindings()) {
    error = "object '" + line.sel + "' has no click binding";
    return Result::Error;
  }
  b->click();
  return Result::Ok;
}

// `down SEL` and `up SEL`: the object's pointer bindings run directly.
Session::Result Session::pointer(const Line& line, std::string& error) {
  eng::GameObject* o = needObject(line, true, error);
  if (!o) return Result::Error;
  auto* p = o->get<eng::PointerBindings>();
  const auto* list = p ? (line.cmd == "down" ? &p->down : &p->up) : nullptr;
  if (!list || list->empty()) {
    error = "object '" + line.sel + "' has no pointer-" + line.cmd + " binding";
    return Result::Error;
  }
  eng::runActions(*list);
  return Result::Ok;
}

// A touch at screen pixels, hit-tested as the desktop and the web do: down and up at once, or
// held down for the seconds given.
Session::Result Session::tap(const Line& line, std::string& error) {
  const std::string& rest = line.rest;
  const auto sp1 = rest.find(' ');
  const auto sp2 = sp1 == std::string::npos ? sp1 : rest.find(' ', sp1 + 1);
  double x = 0, y = 0, hold = 0;
  const bool ok =
      sp1 != std::string::npos && parsePlainSeconds(rest.substr(0, sp1), x) &&
      parsePlainSeconds(
          rest.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1), y) &&
      (sp2 == std::string::npos || parseSeconds(rest.substr(sp2 + 1), hold));
  if (!ok) {
    error = "tap expects X Y [SECONDS], got '" + rest + "'";
    return Result::Error;
  }
  const eng::Screen screen = engine().screen();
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
  const eng::View view = eng::View::fit(screen.width, screen.height, engine().layout());
  pointers_.down(engine().scene(), view, 0, px, py);
  if (hold > 0) runFor(eng::toMicros(hold));
  // The layout may have changed while the finger was down; it is let go where it is now.
  const eng::View after = eng::View::fit(screen.width, screen.height, engine().layout());
  pointers_.up(engine().scene(), after, 0, px, py);
  return Result::Ok;
}

Session::Result Session::key(const Line& line, std::string& error) {
  if (line.rest != "back") {
    error = "only 'key back' is known, got 'key " + line.rest + "'";
    return Result::Error;
  }
  engine().input().pressBack();
  return Result::Ok;
}

Session::Result Session::type(const Line& line, std::string& error) {
  eng::GameObject* o = needObject(line, true, error);
  if (!o) return Result::Error;
  auto* f = o->get<eng::InputField>();
  if (!f) {
    error = "object '" + line.sel + "' is not an input field";
    return Result::Error;
  }
  f->text = line.typed;
  return Result::Ok;
}

Session::Result Session::showOrHide(const Line& line, std::string& error) {
  eng::GameObject* o = needObject(line, false, error);
  if (!o) return Result::Error;
  o->setActive(line.cmd == "show");
  return Result::Ok;
}

Session::Result Session::call(const Line& line, std::string& error) {
  if (line.sel.empty()) {
    error = "call needs an operation";
    return Result::Error;
  }
  bool done = false;
  if (eng::GameObject* gm = engine().scene().findAny("GameManager"))
    for (auto& c : gm->components())
      if (c->invoke(line.sel, line.tail)) {
        done = true;
        break;
      }
  if (!done) {
    error = "no operation '" + line.sel + "' (or bad arguments '" + line.tail + "')";
    return Result::Error;
  }
  return Result::Ok;
}

Session::Result Session::dump(const Line& line, std::string& error) {
  if (line.sel.empty()) {
    error = "dump needs an object";
    return Result::Error;
  }
  const eng::Screen screen = engine().screen();
  const eng::View view = eng::View::fit(screen.width, screen.height, engine().layout());
  print(dumpObject(select(line.sel), &view));
  return Result::Ok;
}

Session::Result Session::state(const Line&, std::string& error) {
  const auto* reporter = controllerPart<const eng::StateReporter>(engine());
  if (!reporter) {
    error = "the scene has no game controller to report";
    return Result::Error;
  }
  print(reporter->stateJson());
  return Result::Ok;
}

}  // namespace frontend
