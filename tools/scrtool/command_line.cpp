// The shared parser and help of scrtool's subcommands.
#include "tools/scrtool/command_line.h"

#include <getopt.h>
#include <strings.h>

#include <cctype>
#include <cstring>

#include "tools/scrtool/numbers.h"

namespace scrtool {

const char* const EXIT_STATUS_HELP =
    "Exit status: 0 success; 1 an input read and refused for what it holds (an\n"
    "invalid song by info's verdict, one the player cannot load) or a failed\n"
    "rendering; 2 a usage error, a file that cannot be read or written, or an input\n"
    "refused unread (not a regular file, or over its size bound).\n";

namespace {

// Shared by -h and --help, so one test handles both. No option in a subcommand's table can use 'h'
// as its short name, since the parser would take it for help.
constexpr int HELP_CODE = 'h';
// getopt_long's value for the option at table position i.
constexpr int FIRST_OPTION_CODE = 256;

// "a, b or c".
std::string word_list(const std::vector<const char*>& words) {
  std::string list;
  // The first word gets no separator, even when it is also the last, so a single word stands
  // alone.
  for (size_t i = 0; i < words.size(); ++i)
    list += std::string(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return list;
}

std::string number(double v) { return std::to_string((long long)v); }

// Looks at the first character only. It picks the wording of a default in the help: "1200" gives
// "(default 1200)", while a phrase gets a colon after "default".
bool is_number(const char* text) { return text && std::isdigit(static_cast<unsigned char>(*text)); }

// Checks the value of `o`: false when it is not one the option takes.
bool take_value(const Option& o, const std::string& text, OptionValue& value) {
  value.text = text;
  switch (o.kind) {
    case ValueKind::flag:
    case ValueKind::text: return true;
    case ValueKind::choice:
    case ValueKind::whole:
      // Words are tried before numbers, and the table's spelling replaces the user's: "PNG" is
      // stored as "png", so later code can compare exactly. A whole option matched by a word
      // leaves number empty, which tells the word from a numeric value.
      for (const char* w : o.words) {
        if (strcasecmp(w, text.c_str()) == 0) {
          value.text = w;
          return true;
        }
      }
      if (o.kind == ValueKind::whole) {
        const auto v = parse_integer(text, (long long)o.low, (long long)o.high);
        if (v) value.number = double(*v);
        return v.has_value();
      }
      return false;
    case ValueKind::seconds: {
      const auto v = parse_seconds(text, o.high);
      if (v) value.number = *v;
      return v.has_value();
    }
    case ValueKind::voices: {
      const auto v = parse_voice_list(text, unsigned(o.high));
      // The voice bits travel as a double like the other numbers; a double holds whole numbers
      // exactly up to 2^53.
      if (v) value.number = double(*v);
      return v.has_value();
    }
  }
  return false;
}

}  // namespace

std::string option_text(const Option& o) {
  // The four spaces take the place of "-w, ", so long names line up whether or not there is a
  // short one.
  std::string text = o.short_name ? std::string("-") + o.short_name + ", --" + o.name
                                  : std::string("    --") + o.name;
  if (o.value) text += std::string(" ") + o.value;
  return text;
}

// Appends the range or words, then the default, then a whole option's extra word. For draw's
// --format this gives "the picture's format, svg or png (default: by OUT's extension, svg for -)".
std::string option_help(const Option& o) {
  std::string text = o.help;
  switch (o.kind) {
    case ValueKind::whole:
      text += ", " + number(o.low) + " to " + number(o.high) +
              (o.unit ? std::string(" ") + o.unit : "");
      break;
    case ValueKind::seconds: text += ", above 0 and at most " + number(o.high); break;
    case ValueKind::choice: text += ", " + word_list(o.words); break;
    case ValueKind::voices:
      text += ", " + number(o.low) + " to " + number(o.high) + ", e.g. 1,3-5";
      break;
    default: break;
  }
  if (o.default_value)
    text += std::string(is_number(o.default_value) ? " (default " : " (default: ") +
            o.default_value + ")";
  if (o.kind == ValueKind::whole && !o.words.empty())
    text += std::string(", or '") + o.words[0] + "'";
  return text;
}

// Called by the parser when take_value refuses a value. Flags and free text are accepted there
// unconditionally, so they do not lead to the default message.
std::string option_range_error(const Option& o) {
  const std::string name = std::string("--") + o.name;
  switch (o.kind) {
    case ValueKind::whole:
      return name + " takes a whole number from " + number(o.low) + " to " + number(o.high) +
             (o.words.empty() ? "" : ", or " + word_list(o.words));
    case ValueKind::seconds:
      return name + " takes a number of seconds above 0 and at most " + number(o.high);
    case ValueKind::choice: return name + " takes " + word_list(o.words);
    case ValueKind::voices:
      return name + " takes a list of voices from " + number(o.low) + " to " + number(o.high) +
             ": numbers and ranges apart by commas, e.g. 1,3-5";
    default: return name + " takes no such value";
  }
}

void print_help(const Subcommand& c, std::FILE* out) {
  std::string summary = c.summary;
  // The cast keeps toupper within its domain, as a negative char would be undefined behaviour.
  if (!summary.empty()) summary[0] = char(std::toupper(static_cast<unsigned char>(summary[0])));
  std::fprintf(out, "usage: scrtool %s%s%s%s\n%s.\n", c.name,
               c.options.empty() ? "" : " [OPTION]...", *c.operands ? " " : "", c.operands,
               summary.c_str());
  if (*c.details) std::fprintf(out, "\n%s", c.details);
  std::fputs("\nOptions:\n", out);
  const char* const help = "-h, --help";
  size_t width = std::strlen(help);
  // The widest option text has to be known before the first line is printed, so the options are
  // walked twice.
  for (const Option& o : c.options) width = std::max(width, option_text(o).size());
  for (const Option& o : c.options) {
    std::fprintf(out, "  %-*s  %s\n", int(width), option_text(o).c_str(), option_help(o).c_str());
  }
  std::fprintf(out, "  %-*s  %s\n", int(width), help, "show this help and exit");
  std::fprintf(out, "\n%s", EXIT_STATUS_HELP);
}

// Hands the status back so that a caller can report and leave in one return statement.
int fail(const Subcommand& c, int status, const std::string& message) {
  std::fprintf(stderr, "scrtool %s: %s\n", c.name, message.c_str());
  return status;
}

int usage_error(const Subcommand& c, const std::string& message) {
  fail(c, EXIT_USAGE, message);
  std::fprintf(stderr, "Try 'scrtool %s --help' for more information.\n", c.name);
  return EXIT_USAGE;
}

// Builds getopt_long's tables from the entry, checks each value as it is read, then checks the
// operand count, and only then calls the entry's run. The first error ends the parse with
// EXIT_USAGE.
int run_subcommand(const Subcommand& c, int argc, char** argv) {
  std::vector<option> table;
  // The leading colon makes getopt_long return ':' for a missing value, which keeps that case
  // apart from the '?' of an unknown option.
  std::string short_options = ":h";
  for (size_t i = 0; i < c.options.size(); ++i) {
    const Option& o = c.options[i];
    table.push_back(
        {o.name, o.value ? required_argument : no_argument, nullptr, FIRST_OPTION_CODE + int(i)});
    // A letter followed by ':' takes a value: draw's width adds "w:", a flag adds its letter
    // alone.
    if (o.short_name) short_options += std::string(1, o.short_name) + (o.value ? ":" : "");
  }
  table.push_back({"help", no_argument, nullptr, HELP_CODE});
  // getopt_long finds the end of the table by this all-zero entry.
  table.push_back({nullptr, 0, nullptr, 0});

  // getopt_long counts from argv[1]: put the subcommand's name in front.
  std::vector<char*> args{const_cast<char*>(c.name)};
  args.insert(args.end(), argv, argv + argc);
  // Ends the array as argv ends; the null is left out of the count passed below.
  args.push_back(nullptr);
  Arguments parsed;
  optind = 0;  // start afresh
  opterr = 0;  // the messages are ours
  for (;;) {
    const int code = getopt_long(int(args.size() - 1), args.data(), short_options.c_str(),
                                 table.data(), nullptr);
    if (code == -1) break;
    // The element just read, without any "=value".
    std::string given = args[optind > 1 ? optind - 1 : 1];
    // Cuts "--width=abc" to "--width" so that messages name the option without its value.
    if (given.rfind("--", 0) == 0 && given.find('=') != std::string::npos)
      given.resize(given.find('='));
    // Help ends the parse at once: later options and the operand count go unchecked, though an
    // error in an earlier option has already been reported. The flush brings out a failed write
    // while the status can still show it.
    if (code == HELP_CODE) {
      print_help(c, stdout);
      return std::fflush(stdout) == 0 ? EXIT_DONE : EXIT_USAGE;
    }
    if (code == ':') return usage_error(c, "option '" + given + "' needs a value");
    if (code == '?') {
      // For a long option given a value it does not take, such as "--help=x", optopt holds that
      // option's code. The letter h is always known, so HELP_CODE here can only come from the long
      // form.
      if (optopt >= FIRST_OPTION_CODE || optopt == HELP_CODE)
        return usage_error(c, "option '" + given + "' takes no value");
      return usage_error(c, "unknown option '" + given + "'");
    }
    // A long option's code is its place in the table; a short one's, its letter.
    size_t index = 0;
    // Code 257 is table entry 1. The search for a short letter needs no bound, because getopt_long
    // returns only letters that the loop above took from this table, and 'h' has been handled.
    if (code >= FIRST_OPTION_CODE) {
      index = size_t(code - FIRST_OPTION_CODE);
    } else {
      while (c.options[index].short_name != code) ++index;
    }
    const Option& o = c.options[index];
    OptionValue value;
    if (!take_value(o, optarg ? optarg : "", value)) return usage_error(c, option_range_error(o));
    // Kept in the order given, which is what lets a repeated option's last value win when the
    // settings are filled.
    parsed.given.emplace_back(index, std::move(value));
  }
  // getopt_long has moved the operands behind the options, so "FILE -w 900 OUT" leaves FILE and
  // OUT from optind on. The bound leaves out the closing null.
  for (size_t i = size_t(optind); i + 1 < args.size(); ++i) parsed.operands.push_back(args[i]);
  // For draw with a single operand the message reads "expects FILE OUT, got 1 operand".
  if (parsed.operands.size() < c.min_operands || parsed.operands.size() > c.max_operands) {
    const std::string wanted =
        *c.operands ? std::string("expects ") + c.operands : "takes no operands";
    return usage_error(c, wanted + ", got " + std::to_string(parsed.operands.size()) + " operand" +
                              (parsed.operands.size() == 1 ? "" : "s"));
  }
  return c.run(parsed);
}

}  // namespace scrtool
