// A simulated run of the game: the real game on the simulated device and a simulated clock,
// driven one command line at a time, every observable effect printed as "[T] SUBJECT EVENT".
// The headless runner plays its script with it, the desktop's --screenshot plays one before it
// draws, and the tests drive the game through it.
//
// Commands: wait S | frames N | click SEL | down SEL | up SEL | tap X Y [S] | key back |
//           type SEL TEXT | show SEL | hide SEL | call OP [ARGS] | dump SEL | state
// `tap X Y` touches the screen pixel (X, Y) of --screen, hit-tested as the desktop does (down
// and up at once; with S, held down S seconds); `click` runs a control's bindings directly.
// Selectors: see selector.h.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/engine_builder.h"
#include "frontend/script.h"
#include "frontend/session_options.h"
#include "platform/engine/engine.h"
#include "platform/engine/printing_log.h"
#include "platform/input/pointers.h"

namespace frontend {

class Session {
 public:
  // `out` receives the transcript and command output (null: keep lines in memory only).
  Session(const SessionOptions& o, std::FILE* out, bool keepLines = false);
  ~Session();

  // Builds the engine, loads the scene and runs the start-up and the first frame. False: `error`
  // says why.
  bool start(std::string& error);
  using Result = Step;
  // Runs one command line. Error: `error` says what was wrong with it; Failed: the game stopped
  // on bad data (`error` says why); Quit: the game asked to end.
  Result execute(const std::string& line, std::string& error);

  eng::Engine& engine() { return built_.engine(); }
  std::vector<std::string>& lines() { return log_.lines(); }
  // Resolves a selector; null when nothing matches.
  eng::GameObject* select(const std::string& sel);
  // The names of the commands execute() knows.
  static std::vector<std::string_view> commandNames();

 private:
  // One command line taken apart.
  struct Line {
    std::string cmd;    // the command's name
    std::string rest;   // what follows it, without the blanks at the end
    std::string sel;    // the first word of `rest`: the object of commands that take one
    std::string tail;   // what follows the selector
    std::string typed;  // the text of `type`: all after the selector's space, blanks kept
  };
  using Handler = Result (Session::*)(const Line& line, std::string& error);
  struct Command {
    std::string_view name;
    Handler run;
  };
  // Every command, by name (session_commands.cpp).
  static std::span<const Command> commands();

  // The object a command names; null (with `error` set) when there is none, or, with `active`,
  // when it is not active.
  eng::GameObject* needObject(const Line& line, bool active, std::string& error);
  void print(const std::string& line);
  void runFor(eng::Micros us);
  void nextFrame();
  // The game asked to end, or stopped on bad data.
  bool stopped();

  Result wait(const Line& line, std::string& error);
  Result frames(const Line& line, std::string& error);
  Result click(const Line& line, std::string& error);
  Result pointer(const Line& line, std::string& error);
  Result tap(const Line& line, std::string& error);
  Result key(const Line& line, std::string& error);
  Result type(const Line& line, std::string& error);
  Result showOrHide(const Line& line, std::string& error);
  Result call(const Line& line, std::string& error);
  Result dump(const Line& line, std::string& error);
  Result state(const Line& line, std::string& error);

  SessionOptions opt_;
  std::FILE* out_;
  bool keep_;
  eng::PrintingLog log_;
  EngineBuilder built_{log_};
  eng::Pointers pointers_;  // the touches of `tap`
};

}  // namespace frontend
