// What the scrtool subcommands that show a song as the player plays it
// (draw, export) share: the load of FILE and the timeline of its passes,
// and the write of what they made, each failure told on standard error
// with its exit status.
#ifndef TOOLS_SCRTOOL_SONG_COMMAND_H
#define TOOLS_SCRTOOL_SONG_COMMAND_H

#include <cstdint>
#include <string>
#include <vector>

#include "songinput/input_file.h"
#include "tools/scrtool/command_line.h"
#include "tools/songtimeline/song_timeline.h"

namespace scrtool {

// The status of an input that is read but refused: 2 when it was refused
// unread (over its bound), as a file that cannot be read; 1 when it was
// read and refused for what it holds.
int refusal_status(const songinput::InputFile& file);

// Loads `path` as scrplay does and builds `passes` passes with scrplay's
// loop gap; on a failure (`out` naming the song itself is one) says so as
// `command` and sets its status.
bool song_timeline(const Subcommand& command, const std::string& path, const std::string& out,
                   uint32_t passes, songtimeline::Timeline& t, int& status);
// Refuses `out` when it names the input `in` (which writing it would
// destroy): true, with the message given and `status` set.
bool output_is_input(const Subcommand& command, const std::string& in, const std::string& out,
                     int& status);
// Refuses OUT "-" while standard output is a terminal, for what is no
// text: true, with the message given and `status` set.
bool terminal_output(const Subcommand& command, const std::string& out, int& status);
// Writes the output ("-": standard output); on a failure says so as
// `command`.
int write_result(const Subcommand& command, const std::string& path,
                 const std::vector<uint8_t>& bytes);

}  // namespace scrtool

#endif
