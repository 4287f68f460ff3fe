// Reading the front ends' option values and script arguments: whole numbers, seconds and
// WIDTHxHEIGHT sizes, each the whole text or nothing.
#pragma once

#include <string_view>

#include "platform/engine/numbers.h"

namespace frontend {

// A whole number written in decimal, nothing before or after it (the engine's reader).
using eng::parseWhole;

// A time in seconds: a finite decimal number from 0 to a billion (longer spans are not a time a
// script can mean). Leading blanks are allowed, nothing may follow the number.
bool parseSeconds(std::string_view s, double& out);

// A time in seconds as a plain number: finite and not negative, with nothing before or after it
// ("2s", " 2", "nan", "inf", "-1" are refused; so is a number beyond a double).
bool parsePlainSeconds(std::string_view s, double& out);

// "WIDTHxHEIGHT", both whole numbers of at least 1.
bool parseSize(std::string_view s, int& w, int& h);

}  // namespace frontend
