// What the scrtool subcommands that show a song as the player plays it
// (draw, export) share: the load of FILE and the timeline of its passes,
// and the write of what they made, each failure told on standard error
// with its exit status.
#ifndef TOOLS_SCRTOOL_SONG_COMMAND_H
#define TOOLS_SCRTOOL_SONG_COMMAND_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/scrtool/command_line.h"
#include "tools/songtimeline/song_timeline.h"

namespace scrtool {

// The most passes a subcommand draws or exports.
inline constexpr uint32_t MAX_PASSES = 100;

// Loads `path` as scrplay does and builds `passes` passes with scrplay's
// loop gap; on a failure says so as `command` and sets its status.
bool song_timeline(const Subcommand& command, const std::string& path, uint32_t passes,
                   songtimeline::Timeline& t, int& status);
// Writes the output ("-": standard output); on a failure says so as
// `command`.
int write_result(const Subcommand& command, const std::string& path,
                 const std::vector<uint8_t>& bytes);

}  // namespace scrtool

#endif
