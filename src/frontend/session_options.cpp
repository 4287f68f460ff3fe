#include "frontend/session_options.h"

#include <string_view>

#include "frontend/options.h"
#include "frontend/parse.h"

namespace frontend {

namespace {

// Each option with a value, and what its value does to the options: false (with `error` set)
// when the value is not one the option takes.
struct ValueOption {
  std::string_view name;
  bool (*apply)(SessionOptions& o, const std::string& v, std::string& error);
};

bool refuse(std::string& error, const std::string& message) {
  error = message;
  return false;
}

const ValueOption kValueOptions[] = {
    {"--assets",
     [](SessionOptions& o, const std::string& v, std::string&) {
       o.assets = v;
       return true;
     }},
    {"--data",
     [](SessionOptions& o, const std::string& v, std::string&) {
       o.dataDir = v;
       return true;
     }},
    {"--system-language",
     [](SessionOptions& o, const std::string& v, std::string&) {
       o.systemLanguage = v;
       return true;
     }},
    {"--pref",
     [](SessionOptions& o, const std::string& v, std::string& error) {
       const auto eq = v.find('=');
       int n = 0;
       if (eq == std::string::npos || eq == 0 || !parseWhole(v.substr(eq + 1), n))
         return refuse(error, "--pref expects KEY=INT, got '" + v + "'");
       o.prefs[v.substr(0, eq)] = n;
       return true;
     }},
    {"--prefs",
     [](SessionOptions& o, const std::string& v, std::string&) {
       o.prefsFile = v;
       return true;
     }},
    {"--prefs-dir",
     [](SessionOptions& o, const std::string& v, std::string&) {
       o.prefsDir = v;
       return true;
     }},
    {"--mic",
     [](SessionOptions& o, const std::string& v, std::string&) {
       o.mic = v;
       return true;
     }},
    {"--seed",
     [](SessionOptions& o, const std::string& v, std::string& error) {
       return parseWhole(v, o.seed) ||
              refuse(error, "--seed expects a whole number, got '" + v + "'");
     }},
    {"--fps",
     [](SessionOptions& o, const std::string& v, std::string& error) {
       return (parseWhole(v, o.fps) && o.fps >= 1 && o.fps <= 10000) ||
              refuse(error, "--fps expects a number of frames per second from 1 to 10000, got '" +
                                v + "'");
     }},
    {"--screen",
     [](SessionOptions& o, const std::string& v, std::string& error) {
       return parseSize(v, o.screenW, o.screenH) ||
              refuse(error, "--screen expects WIDTHxHEIGHT, got '" + v + "'");
     }},
    {"--ad-load-seconds",
     [](SessionOptions& o, const std::string& v, std::string& error) {
       double s = 0;
       if (!parseSeconds(v, s))
         return refuse(error, "--ad-load-seconds expects a number of seconds, got '" + v + "'");
       o.settings["ads.load_seconds"] = v;
       return true;
     }},
    {"--ad-fill",
     [](SessionOptions& o, const std::string& v, std::string& error) {
       if (v != "never" && v != "always")
         return refuse(error, "--ad-fill expects 'never' (or 'always'), got '" + v + "'");
       o.settings["ads.fill"] = v;
       return true;
     }},
    {"--analytics",
     [](SessionOptions& o, const std::string& v, std::string& error) {
       if (v != "available" && v != "unavailable")
         return refuse(error, "--analytics expects 'available' or 'unavailable', got '" + v + "'");
       o.settings["analytics.status"] = v;
       return true;
     }},
};

}  // namespace

std::vector<std::string> sessionOptionNames() {
  std::vector<std::string> names;
  for (const ValueOption& v : kValueOptions) names.emplace_back(v.name);
  return names;
}

std::optional<SessionOptions> parseSessionOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
  SessionOptions o;
  OptionReader r(args);
  while (r.next()) {
    const std::string a = r.arg();
    const ValueOption* option = nullptr;
    for (const ValueOption& v : kValueOptions)
      if (a == v.name) option = &v;
    if (option) {
      const std::string* v = r.value(error);
      if (!v || !option->apply(o, *v, error)) return std::nullopt;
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

}  // namespace frontend
