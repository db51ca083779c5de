// scrtool's command line: the table entry by which a subcommand joins the
// tool, the one parser (getopt_long) that every subcommand's arguments go
// through, the help text made from the entry, and the exit statuses.
//
// Each option is declared once, in its subcommand's entry: its name, its
// value, what it does, and the range or the words its value takes. The
// parser checks every value against that declaration before the
// subcommand runs, and the help line and the message for a value out of
// range are both made from it.
#ifndef TOOLS_SCRTOOL_COMMAND_LINE_H
#define TOOLS_SCRTOOL_COMMAND_LINE_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace scrtool {

// The same for every subcommand.
enum ExitStatus : int {
  EXIT_DONE = 0,     // success; for info, a song that keeps the rules
  EXIT_INVALID = 1,  // an invalid song, or a rendering that failed
  EXIT_USAGE = 2,    // a usage error, or a file that cannot be read or written
};

// What an option's value is.
enum class ValueKind {
  flag,     // no value
  text,     // any text
  choice,   // one of `words` (any letter case)
  whole,    // decimal digits (a '-' when low < 0) from low to high, or `words`
  seconds,  // digits with an optional fraction, above 0 and at most high
};

struct Option {
  const char* name;             // the long name, without "--"
  const char* value = nullptr;  // the value's placeholder ("N"); null for a flag
  const char* help = "";        // what it does, in one line; the range follows
  char short_name = 0;          // e.g. 'w' for -w; 0 for none
  ValueKind kind = ValueKind::flag;
  double low = 0, high = 0;             // whole: the range; seconds: the most
  const char* unit = nullptr;           // shown after the range in the help ("pixels")
  std::vector<const char*> words{};     // choice: the values; whole: a word taken besides numbers
  const char* default_value = nullptr;  // shown in the help
};

// What the parser found: the operands in order, and each option given
// with its value ("" for a flag; a choice as the table spells it); an
// option given twice keeps the last.
struct Arguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;
  std::map<std::string, double> numbers;  // the whole and seconds values given as numbers

  bool has(const std::string& name) const { return options.count(name) != 0; }
  const std::string& value(const std::string& name) const { return options.at(name); }
  // The number given for `name`, or `otherwise` when none was.
  long long whole(const std::string& name, long long otherwise) const;
  double seconds(const std::string& name, double otherwise) const;
};

struct Subcommand {
  const char* name;
  const char* summary;        // one line, for the tool's help
  const char* operands = "";  // e.g. "FILE OUT"
  const char* details = "";   // paragraphs for the subcommand's help
  std::vector<Option> options{};
  size_t min_operands = 0;
  size_t max_operands = 0;
  int (*run)(const Arguments& arguments) = nullptr;
};

// Parses `argv` (the arguments after the subcommand's name) against the
// entry and runs it; --help / -h prints the subcommand's help instead.
int run_subcommand(const Subcommand& command, int argc, char** argv);

// How the help shows an option ("-w, --width PX", "    --dac"), the
// help line of an option and the message for a value it does not take,
// all from its declaration.
std::string option_text(const Option& option);
std::string option_help(const Option& option);
std::string option_range_error(const Option& option);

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
