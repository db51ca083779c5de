// Loading, building and writing for the song commands, with their messages.
#include "song_command.h"

#include <getopt.h>

#include <cstdio>

#include "song_file.h"
#include "startup.h"

namespace timeline {

// Carries a song command from its arguments to its output: the arguments are laid out for getopt,
// a refused option becomes a message, the song is loaded and built into a timeline, and the result
// is written. Failures print to standard error under the command's name and return as an exit
// status. getopt_arguments must run before the scan, because the scan and option_problem share
// getopt's global state.
std::vector<char*> getopt_arguments(const char* command, int argc, char** argv) {
  std::vector<char*> args{const_cast<char*>(command)};
  args.insert(args.end(), argv, argv + argc);
  args.push_back(nullptr);
  optind = 0;
  opterr = 0;
  return args;
}

std::string option_problem(int c, const std::vector<char*>& args) {
  const std::string given = args[optind - 1];
  if (c == ':') return given + " needs a value";
  // optopt is zero for an unknown long option, which is then quoted whole.
  if (optopt) return std::string("unknown option -") + char(optopt);
  return "unknown option " + given;
}

int usage_error(const char* command, const std::string& why, const char* usage) {
  std::fprintf(stderr, "scrtool %s: %s\n%s", command, why.c_str(), usage);
  return STATUS_USAGE;
}

bool song_timeline(const char* command, const std::string& path, uint32_t passes, Timeline& t,
                   int& status) {
  // `status` is set only on failure; success leaves it as the caller had it.
  std::vector<uint8_t> image;
  std::string error;
  const LoadResult r = load_song(path, image, error);
  if (r != LoadResult::loaded) {
    std::fprintf(stderr, "scrtool %s: %s\n", command, error.c_str());
    status = r == LoadResult::unreadable ? STATUS_USAGE : STATUS_INVALID;
    return false;
  }
  t = build(image.data(), image.size(), SCRPLAY_LOOP_GAP, passes);
  return true;
}

int write_result(const char* command, const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (!write_output(path, bytes, error)) {
    std::fprintf(stderr, "scrtool %s: %s\n", command, error.c_str());
    return STATUS_INVALID;
  }
  return STATUS_DONE;
}

}  // namespace timeline
