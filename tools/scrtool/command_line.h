// scrtool's command line: the table entry by which a subcommand joins the
// tool, the one parser (getopt_long) that every subcommand's arguments go
// through, the help text made from the entry, and the exit statuses.
//
// Each option is declared once, in its subcommand's entry (or, when
// several take it, in shared_options.h): its name, its value, what it
// does, the range or the words its value takes, and the field of the
// subcommand's settings struct it sets. The parser checks every value
// against that declaration before the subcommand runs, which then reads
// its settings by field, never by the option's name; the help line and
// the message for a value out of range are both made from it.
#ifndef TOOLS_SCRTOOL_COMMAND_LINE_H
#define TOOLS_SCRTOOL_COMMAND_LINE_H

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace scrtool {

// The same for every subcommand.
enum ExitStatus : int {
  EXIT_DONE = 0,     // success; for info, a song that keeps the rules
  EXIT_INVALID = 1,  // an input read and refused for what it holds, or a failed rendering
  EXIT_USAGE = 2,    // a usage error, a file that cannot be read or written, or an
                     // input refused unread (not a regular file, over its bound)
};

// What an option's value is.
enum class ValueKind {
  flag,     // no value
  text,     // any text
  choice,   // one of `words` (any letter case)
  whole,    // decimal digits (a '-' when low < 0) from low to high, or `words`
  seconds,  // digits with an optional fraction, above 0 and at most high
  voices,   // a list of voices from low to high ("1,3-5"), taken as a bit per voice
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

// The value an option was given, checked against its declaration: the
// text (a word as the table spells it) and, for a whole or seconds value
// given as a number, that number (for voices, the bits of the voices).
struct OptionValue {
  std::string text;
  std::optional<double> number;
};

// What the parser found: the operands in order, and each option given,
// in order, by its place in the subcommand's table.
struct Arguments {
  std::vector<std::string> operands;
  std::vector<std::pair<size_t, OptionValue>> given;
};

// An option and the field of the subcommand's settings `S` its value goes
// to: a flag sets a bool, a number an arithmetic field (or its optional),
// text or a word a string, and an OptionValue field takes the value whole
// (a number that may be a word instead). Given twice, the last one stays.
template <class S>
struct BoundOption {
  Option option;
  std::function<void(S&, const OptionValue&)> store;
};

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
void assign(T& field, const OptionValue& v) {
  if constexpr (std::is_same_v<T, bool>) {
    field = true;
  } else if constexpr (std::is_same_v<T, OptionValue>) {
    field = v;
  } else if constexpr (std::is_same_v<T, std::string>) {
    field = v.text;
  } else if constexpr (is_optional<T>::value) {
    typename T::value_type value{};
    assign(value, v);
    field = std::move(value);
  } else {
    static_assert(std::is_arithmetic_v<T>, "an option sets a flag, a number, text or a value");
    field = T(v.number.value_or(0));
  }
}
}  // namespace detail

// `option` setting `field` of the settings.
template <class S, class T>
BoundOption<S> bind(Option option, T S::*field) {
  return {std::move(option), [field](S& s, const OptionValue& v) { detail::assign(s.*field, v); }};
}

// A subcommand as its file declares it: its settings `S` (a struct with a
// field for each option, holding the defaults), the options bound to
// them, and the run on the settings and operands.
template <class S>
struct Command {
  const char* name;
  const char* summary;
  const char* operands = "";
  // The file name extensions each operand takes, in order, for the shell
  // to offer ("scr vgm vgz"; "" for any file).
  std::vector<const char*> operand_files{};
  const char* details = "";
  std::vector<BoundOption<S>> options{};
  size_t min_operands = 0;
  size_t max_operands = 0;
  int (*run)(const S& settings, const std::vector<std::string>& operands) = nullptr;
};

// A subcommand as the tool, its help, manual page and completion see it,
// whatever its settings: made from its Command.
struct Subcommand {
  // Not explicit: each file's `const Subcommand x = Command<S>{...}` is
  // the entry.
  template <class S>
  Subcommand(Command<S> c)
      : name(c.name),
        summary(c.summary),
        operands(c.operands),
        operand_files(c.operand_files),
        details(c.details),
        min_operands(c.min_operands),
        max_operands(c.max_operands) {
    std::vector<std::function<void(S&, const OptionValue&)>> stores;
    for (BoundOption<S>& o : c.options) {
      options.push_back(std::move(o.option));
      stores.push_back(std::move(o.store));
    }
    run = [stores = std::move(stores), run = c.run](const Arguments& a) {
      S settings{};
      for (const auto& [index, value] : a.given) stores[index](settings, value);
      return run(settings, a.operands);
    };
  }

  const char* name;
  const char* summary;
  const char* operands;
  std::vector<const char*> operand_files;
  const char* details;
  std::vector<Option> options;
  size_t min_operands;
  size_t max_operands;
  // Fills the settings from what was parsed and runs the subcommand.
  std::function<int(const Arguments& arguments)> run;
};

// A subcommand that takes no options.
struct NoSettings {};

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
