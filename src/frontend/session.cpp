#include "frontend/session.h"

#include <memory>

#include "frontend/selector.h"
#include "platform/sim/sim_device.h"
#include "platform/sim/sim_microphone.h"

namespace frontend {

Session::Session(const SessionOptions& o, std::FILE* out, bool keepLines)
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
  EngineRecipe r;
  r.assets = opt_.assets;
  r.data = opt_.dataDir;
  r.settings = opt_.settings;
  if (opt_.prefsFile)
    r.prefsFile = opt_.prefsFile;
  else if (opt_.prefsDir)
    r.prefsFile = *opt_.prefsDir / "prefs.json";
  r.prefs = opt_.prefs;
  if (opt_.prefsDir) r.voicesDir = *opt_.prefsDir / "voices";
  r.seed = opt_.seed;
  r.screen = eng::Screen{opt_.screenW, opt_.screenH};
  if (!built_.build(r, std::make_unique<eng::sim::SimDevice>(opt_.systemLanguage, log_), error))
    return false;
  if (opt_.mic) {
    auto mic = std::make_unique<eng::sim::SimMicrophone>(engine().clock(), log_);
    if (!mic->load(*opt_.mic, error)) return false;
    built_.useMicrophone(std::move(mic));
  }
  return built_.boot(error);
}

eng::GameObject* Session::select(const std::string& sel) {
  return selectObject(engine().scene(), sel);
}

bool Session::stopped() {
  return engine().device().quitRequested() || engine().failed();
}

void Session::nextFrame() {
  // Frame n runs at n/fps seconds exactly (to the microsecond), also when fps does not divide a
  // second: the frame steps vary by a microsecond instead of the clock drifting.
  const auto fps = static_cast<eng::Micros>(opt_.fps);
  const auto n = static_cast<eng::Micros>(engine().clock().frame());
  engine().frame((n + 1) * eng::kMicrosPerSecond / fps - n * eng::kMicrosPerSecond / fps);
}

void Session::runFor(eng::Micros us) {
  const eng::Micros target = engine().clock().now() + us;
  while (engine().clock().now() < target && !stopped()) nextFrame();
}

Session::Result Session::execute(const std::string& raw, std::string& error) {
  std::string text = raw;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos || text[first] == '#') return Result::Ok;
  text = text.substr(first);
  // Blanks at the end are dropped, except in what `type` types: its text is kept exactly.
  const std::string untrimmed = text;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  Line line;
  const auto sp = text.find(' ');
  line.cmd = text.substr(0, sp);
  line.rest = sp == std::string::npos ? "" : text.substr(sp + 1);
  const auto selEnd = line.rest.find(' ');
  line.sel = line.rest.substr(0, selEnd);
  line.tail = selEnd == std::string::npos ? "" : line.rest.substr(selEnd + 1);
  if (selEnd != std::string::npos && sp + 1 + selEnd + 1 <= untrimmed.size())
    line.typed = untrimmed.substr(sp + 1 + selEnd + 1);

  for (const Command& c : commands()) {
    if (c.name != line.cmd) continue;
    if ((this->*c.run)(line, error) != Result::Ok) return Result::Error;
    if (engine().failed()) {
      error = engine().failure();
      return Result::Failed;
    }
    return engine().device().quitRequested() ? Result::Quit : Result::Ok;
  }
  error = "unknown command '" + line.cmd + "'";
  return Result::Error;
}

std::vector<std::string_view> Session::commandNames() {
  std::vector<std::string_view> names;
  for (const Command& c : commands()) names.push_back(c.name);
  return names;
}

}  // namespace frontend
