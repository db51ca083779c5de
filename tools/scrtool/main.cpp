// scrtool: host tools for song files, one subcommand per file. A
// subcommand is added with one line in SCRTOOL_SUBCOMMANDS.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "subcommand.h"

// name, arguments
#define SCRTOOL_SUBCOMMANDS(X)                              \
  X(trace, "FILE [--calls N] [--divisor D] [--gap G]")      \
  X(info, "FILE")                                           \
  X(render, "FILE OUT [--seconds S] [--rate R]")             \
  X(draw, "FILE OUT.svg|OUT.png [--width PX] [--passes N]")  \
  X(export, "FILE OUT.mid [--passes N]")

#define SCRTOOL_DECLARE(name, args) int name##_main(int argc, char** argv);
namespace scrtool {
SCRTOOL_SUBCOMMANDS(SCRTOOL_DECLARE)

std::optional<long long> parse_integer(const std::string& text, long long low, long long high) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}
}  // namespace scrtool

namespace {

struct Subcommand {
  const char* name;
  const char* args;
  int (*run)(int argc, char** argv);
};

#define SCRTOOL_ENTRY(name, args) {#name, args, scrtool::name##_main},
const Subcommand subcommands[] = {SCRTOOL_SUBCOMMANDS(SCRTOOL_ENTRY)};

int usage() {
  std::fputs("usage:\n", stderr);
  for (const Subcommand& s : subcommands) std::fprintf(stderr, "  scrtool %s %s\n", s.name, s.args);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (const Subcommand& s : subcommands) {
    if (std::strcmp(argv[1], s.name) == 0) return s.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "scrtool: unknown subcommand '%s'\n", argv[1]);
  return usage();
}
