// Numbers on scrtool's command line, read strictly: decimal digits only,
// nothing before or after them (no blanks, no '+', no hexadecimal, no
// exponent), and the value within its documented range; and lists of
// voices made of them.
#ifndef TOOLS_SCRTOOL_NUMBERS_H
#define TOOLS_SCRTOOL_NUMBERS_H

#include <cstdint>
#include <optional>
#include <string>

namespace scrtool {

// A whole number, with a leading '-' only when `low` is below zero.
std::optional<long long> parse_integer(const std::string& text, long long low, long long high);

// Seconds as digits with an optional fraction ("90", "2.5"), above 0 and
// at most `high`.
std::optional<double> parse_seconds(const std::string& text, double high);

// A list of voices ("1,3-5": numbers and ranges from low to high, apart
// by commas) from 0 to `high`, as a bit per voice.
std::optional<uint32_t> parse_voice_list(const std::string& text, unsigned high);
// The voices of `mask` as such a list, ranges of three or more joined
// ("0-2,6"); "none" for none.
std::string voice_list_text(uint32_t mask);

}  // namespace scrtool

#endif
