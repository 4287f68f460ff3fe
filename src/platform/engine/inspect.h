// Introspection for tools and tests: a component that can describe its state as one JSON line.
#pragma once

#include <string>

namespace eng {

class StateReporter {
 public:
  virtual ~StateReporter() = default;
  // The state as one line of JSON, without a line break.
  virtual std::string stateJson() const = 0;
};

}  // namespace eng
