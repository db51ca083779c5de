// scrtool: host tools for song files, one subcommand per file, gathered
// from the one list in subcommand.h.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/scrtool/subcommand.h"

namespace {

using scrtool::Subcommand;

void print_tool_help(std::FILE* out) {
  std::fputs(
      "usage: scrtool SUBCOMMAND [OPTION]... OPERAND...\n"
      "       scrtool --help | --version\n",
      out);
  std::fprintf(out, "%s\n\nSubcommands:\n", scrtool::TOOL_SUMMARY);
  for (const Subcommand* s : scrtool::all_subcommands)
    std::fprintf(out, "  %-8s %s\n", s->name, s->summary);
  std::fputs("\n'scrtool SUBCOMMAND --help' shows a subcommand's operands and options.\n\n", out);
  std::fputs(scrtool::EXIT_STATUS_HELP, out);
}

int tool_usage_error(const std::string& message) {
  std::fprintf(stderr, "scrtool: %s\nTry 'scrtool --help' for more information.\n",
               message.c_str());
  return scrtool::EXIT_USAGE;
}

// Standard output that could not be written in full is a failed write,
// said once (a subcommand that ended with a usage status has said why).
int flushed(const char* subcommand, int status) {
  const bool written = std::fflush(stdout) == 0;
  const int error = written ? 0 : errno;
  if (written && !std::ferror(stdout)) return status;
  if (status == scrtool::EXIT_USAGE) return status;
  std::fprintf(stderr, "scrtool%s%s: cannot write standard output%s%s\n", subcommand ? " " : "",
               subcommand ? subcommand : "", error ? ": " : "", error ? std::strerror(error) : "");
  return scrtool::EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) fails with EFBIG and is
  // told as any other failed write, instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc < 2) return tool_usage_error("no subcommand given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    print_tool_help(stdout);
    return flushed(nullptr, scrtool::EXIT_DONE);
  }
  if (first == "--version") {
    std::printf("scrtool %s\n", SCRTOOL_VERSION);
    return flushed(nullptr, scrtool::EXIT_DONE);
  }
  if (first.size() > 1 && first[0] == '-')
    return tool_usage_error("unknown option '" + first + "'");
  for (const Subcommand* s : scrtool::all_subcommands) {
    if (first == s->name) return flushed(s->name, scrtool::run_subcommand(*s, argc - 2, argv + 2));
  }
  return tool_usage_error("unknown subcommand '" + first + "'");
}
