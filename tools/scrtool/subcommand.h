// The subcommands scrtool is made of, one line each: every NAME here has
// its `const Subcommand NAME_command` entry in a file of its own. The
// tool's help, its manual page and its shell completion are all made from
// this list and the entries.
#ifndef TOOLS_SCRTOOL_SUBCOMMAND_H
#define TOOLS_SCRTOOL_SUBCOMMAND_H

#include "tools/scrtool/command_line.h"

#define SCRTOOL_SUBCOMMANDS(X) \
  X(info)                      \
  X(trace)                     \
  X(render)                    \
  X(draw)                      \
  X(export)                    \
  X(import)                    \
  X(play)                      \
  X(stop)                      \
  X(status)

namespace scrtool {
#define SCRTOOL_DECLARE(name) extern const Subcommand name##_command;
SCRTOOL_SUBCOMMANDS(SCRTOOL_DECLARE)
#undef SCRTOOL_DECLARE

// Every subcommand, in the order of the list.
#define SCRTOOL_ENTRY(name) &name##_command,
inline const Subcommand* const all_subcommands[] = {SCRTOOL_SUBCOMMANDS(SCRTOOL_ENTRY)};
#undef SCRTOOL_ENTRY

// What the tool is for, in one line.
inline constexpr const char* TOOL_SUMMARY =
    "Inspect, trace and render song files for the FM song player.";
}  // namespace scrtool

#endif
