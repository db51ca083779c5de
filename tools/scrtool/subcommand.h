// What every scrtool subcommand shares: its entry, given the arguments
// after the subcommand's name, returning the exit status.
#ifndef TOOLS_SCRTOOL_SUBCOMMAND_H
#define TOOLS_SCRTOOL_SUBCOMMAND_H

#include <optional>
#include <string>

namespace scrtool {

// Parses a whole decimal integer within [low, high].
std::optional<long long> parse_integer(const std::string& text, long long low, long long high);

}  // namespace scrtool

#endif
