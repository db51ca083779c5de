// What the scrtool commands that show a song as the player plays it share:
// their exit statuses, the load of FILE and the timeline of its passes,
// and the write of what they made, each failure told on standard error.
#ifndef TOOLS_SONGTIMELINE_SONG_COMMAND_H
#define TOOLS_SONGTIMELINE_SONG_COMMAND_H

#include <cstdint>
#include <string>
#include <vector>

#include "song_timeline.h"

namespace timeline {

enum : int {
  STATUS_DONE = 0,
  STATUS_INVALID = 1,  // a song the player would not load, or a failed write
  STATUS_USAGE = 2,    // bad arguments, or a file that cannot be read
};

// The most passes a command draws or exports.
inline constexpr uint32_t MAX_PASSES = 100;

// The arguments after the command's name as getopt_long takes them: the
// command first, then a null; resets getopt for a fresh scan.
std::vector<char*> getopt_arguments(const char* command, int argc, char** argv);
// What is wrong with the option getopt_long ("-:" first in its short
// options) has just refused with ':' or '?'.
std::string option_problem(int c, const std::vector<char*>& args);
// Prints the problem and the usage text on standard error; STATUS_USAGE.
int usage_error(const char* command, const std::string& why, const char* usage);

// Loads `path` as scrplay does and builds `passes` passes with scrplay's
// loop gap; on a failure says so as `command` and returns its status.
bool song_timeline(const char* command, const std::string& path, uint32_t passes, Timeline& t,
                   int& status);
// Writes the output; on a failure says so as `command`.
int write_result(const char* command, const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace timeline

#endif
