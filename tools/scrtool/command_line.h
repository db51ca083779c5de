// scrtool's command line: the table entry by which a subcommand joins the
// tool, the one parser (getopt_long) that every subcommand's arguments go
// through, the help text made from the entry, and the exit statuses.
#ifndef TOOLS_SCRTOOL_COMMAND_LINE_H
#define TOOLS_SCRTOOL_COMMAND_LINE_H

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scrtool {

// The same for every subcommand.
enum ExitStatus : int {
  EXIT_DONE = 0,     // success; for info, a song that keeps the rules
  EXIT_INVALID = 1,  // an invalid song, or a rendering that failed
  EXIT_USAGE = 2,    // a usage error, or a file that cannot be read or written
};

struct Option {
  const char* name;     // the long name, without "--"
  const char* value;    // the value's placeholder ("N"); null for a flag
  const char* help;     // one line, saying the range of the value
  char short_name = 0;  // e.g. 'w' for -w; 0 for none
};

// What the parser found: the operands in order, and each option given
// with its value ("" for a flag); an option given twice keeps the last.
struct Arguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;

  bool has(const std::string& name) const { return options.count(name) != 0; }
  const std::string& value(const std::string& name) const { return options.at(name); }
};

struct Subcommand {
  const char* name;
  const char* summary;   // one line, for the tool's help
  const char* operands;  // e.g. "FILE OUT"
  const char* details;   // paragraphs for the subcommand's help; may be ""
  std::vector<Option> options;
  size_t min_operands;
  size_t max_operands;
  int (*run)(const Arguments& arguments);
};

// Parses `argv` (the arguments after the subcommand's name) against the
// entry and runs it; --help / -h prints the subcommand's help instead.
int run_subcommand(const Subcommand& command, int argc, char** argv);

// "scrtool NAME: " + message on standard error; returns EXIT_USAGE after
// pointing at --help.
int usage_error(const Subcommand& command, const std::string& message);
// "scrtool NAME: " + message on standard error; returns `status`.
int fail(const Subcommand& command, int status, const std::string& message);

void print_help(const Subcommand& command, std::FILE* out);
// The exit status paragraph shared by every help text.
extern const char* const EXIT_STATUS_HELP;

}  // namespace scrtool

#endif
