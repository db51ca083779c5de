// Numbers on scrtool's command line, read strictly: decimal digits only,
// nothing before or after them (no blanks, no '+', no hexadecimal, no
// exponent), and the value within its documented range.
#ifndef TOOLS_SCRTOOL_NUMBERS_H
#define TOOLS_SCRTOOL_NUMBERS_H

#include <optional>
#include <string>

namespace scrtool {

// A whole number, with a leading '-' only when `low` is below zero.
std::optional<long long> parse_integer(const std::string& text, long long low, long long high);

// Seconds as digits with an optional fraction ("90", "2.5"), above 0 and
// at most `high`.
std::optional<double> parse_seconds(const std::string& text, double high);

}  // namespace scrtool

#endif
