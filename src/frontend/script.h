// The loop that plays a script of runner commands, one line at a time, shared by the headless
// runner and the desktop's screenshots.
#pragma once

#include <functional>
#include <istream>
#include <string>

namespace frontend {

// What one command line did: Ok; Error, a bad command (`error` says what); Failed, the game
// stopped on bad data (`error` says why); Quit, the game asked to end.
enum class Step { Ok, Error, Quit, Failed };

// How a script ended: every line run (Done), or the step that stopped it.
enum class ScriptEnd { Done, Quit, Error, Failed };

// Runs `execute` on each line of `in` until the lines run out or a line does not return Ok.
// `afterLine` runs after every line (the runner flushes its output there).
ScriptEnd playScript(
    std::istream& in,
    const std::function<Step(const std::string& line, std::string& error)>& execute,
    std::string& error, const std::function<void()>& afterLine = {});

// The process exit status for a script's end: 0 when it ran out or the game quit, 2 for a bad
// command, 1 when the game stopped on bad data.
int exitStatus(ScriptEnd end);

}  // namespace frontend
