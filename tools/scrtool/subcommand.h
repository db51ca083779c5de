// The subcommands scrtool is made of, one line each: every NAME here has
// its `const Subcommand NAME_command` entry in a file of its own.
#ifndef TOOLS_SCRTOOL_SUBCOMMAND_H
#define TOOLS_SCRTOOL_SUBCOMMAND_H

#include "tools/scrtool/command_line.h"

#define SCRTOOL_SUBCOMMANDS(X) \
  X(info)                      \
  X(trace)                     \
  X(render)                    \
  X(draw)                      \
  X(export)                    \
  X(play)                      \
  X(stop)                      \
  X(status)

namespace scrtool {
#define SCRTOOL_DECLARE(name) extern const Subcommand name##_command;
SCRTOOL_SUBCOMMANDS(SCRTOOL_DECLARE)
#undef SCRTOOL_DECLARE
}  // namespace scrtool

#endif
