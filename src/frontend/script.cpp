/*
 * Feeds a stream's lines to a callback until one does not return Ok, then maps that ending to a
 * process status.
 */
#include "frontend/script.h"

namespace frontend {

ScriptEnd playScript(
    std::istream& in,
    const std::function<Step(const std::string& line, std::string& error)>& execute,
    std::string& error, const std::function<void()>& afterLine) {
  std::string line;
  while (std::getline(in, line)) {
    const Step r = execute(line, error);
    // Called before the result is examined, so the line that ends the script gets its output
    // flushed too.
    if (afterLine) afterLine();
    switch (r) {
      case Step::Ok:
        break;
      case Step::Quit:
        return ScriptEnd::Quit;
      case Step::Error:
        return ScriptEnd::Error;
      case Step::Failed:
        return ScriptEnd::Failed;
    }
  }
  return ScriptEnd::Done;
}

int exitStatus(ScriptEnd end) {
  switch (end) {
    case ScriptEnd::Error:
      return 2;
    case ScriptEnd::Failed:
      return 1;
    case ScriptEnd::Done:
    case ScriptEnd::Quit:
      break;
  }
  return 0;
}

}  // namespace frontend
