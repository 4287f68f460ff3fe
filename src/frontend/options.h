// Walking a front end's command line: one argument at a time, with the value that follows an
// option taken on request.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace frontend {

class OptionReader {
 public:
  explicit OptionReader(const std::vector<std::string>& args) : args_(args) {}

  // Moves to the next argument; false when there is none left.
  bool next() { return ++i_ < args_.size(); }
  const std::string& arg() const { return args_[i_]; }
  // The value after the current option, which is then passed over. Null when the option is the
  // last argument; `error` then says "OPTION needs a value".
  const std::string* value(std::string& error) {
    if (i_ + 1 >= args_.size()) {
      error = args_[i_] + " needs a value";
      return nullptr;
    }
    return &args_[++i_];
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t i_ = static_cast<std::size_t>(-1);
};

}  // namespace frontend
