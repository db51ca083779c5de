// scrtool: host tools for song files, one subcommand per file, gathered
// from the one list in subcommand.h.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/scrtool/subcommand.h"

namespace {

using scrtool::Subcommand;

#define SCRTOOL_ENTRY(name) &scrtool::name##_command,
const Subcommand* const subcommands[] = {SCRTOOL_SUBCOMMANDS(SCRTOOL_ENTRY)};

void print_tool_help(std::FILE* out) {
  std::fputs(
      "usage: scrtool SUBCOMMAND [OPTION]... OPERAND...\n"
      "       scrtool --help | --version\n"
      "Inspect, trace and render song files for the FM song player.\n\nSubcommands:\n",
      out);
  for (const Subcommand* s : subcommands) std::fprintf(out, "  %-8s %s\n", s->name, s->summary);
  std::fputs("\n'scrtool SUBCOMMAND --help' shows a subcommand's operands and options.\n\n", out);
  std::fputs(scrtool::EXIT_STATUS_HELP, out);
}

int tool_usage_error(const std::string& message) {
  std::fprintf(stderr, "scrtool: %s\nTry 'scrtool --help' for more information.\n",
               message.c_str());
  return scrtool::EXIT_USAGE;
}

// Standard output that could not be written in full is a failed write.
int flushed(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fputs("scrtool: cannot write standard output\n", stderr);
  return scrtool::EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return tool_usage_error("no subcommand given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    print_tool_help(stdout);
    return flushed(scrtool::EXIT_DONE);
  }
  if (first == "--version") {
    std::printf("scrtool %s\n", SCRTOOL_VERSION);
    return flushed(scrtool::EXIT_DONE);
  }
  if (first.size() > 1 && first[0] == '-')
    return tool_usage_error("unknown option '" + first + "'");
  for (const Subcommand* s : subcommands) {
    if (first == s->name) return flushed(scrtool::run_subcommand(*s, argc - 2, argv + 2));
  }
  return tool_usage_error("unknown subcommand '" + first + "'");
}
