// scrtool export: writes a song file as a Standard MIDI File, exactly as
// the player plays it (midi_export.h), to OUT or to standard output for -.
#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "midi_export.h"
#include "song_command.h"
#include "subcommand.h"

namespace scrtool {

namespace {

// Turns the arguments of scrtool export into one MIDI file: the options are parsed first, then the
// song is read into a timeline, and the bytes from export_midi go to write_result. A step that
// fails ends the command with its status, so output starts only once the song has been read.
const char USAGE[] =
    "usage: scrtool export FILE OUT.mid [--passes N]\n"
    "Writes FILE as the player plays it to a MIDI file (format 1; OUT - for standard\n"
    "output): a tempo track, one track per voice that plays, percussion on channel 10.\n"
    "  -p, --passes N  passes of the song, 1-100 (default 1)\n"
    "  -h, --help      this text\n";

}  // namespace

int export_main(int argc, char** argv) {
  std::vector<char*> args = timeline::getopt_arguments("scrtool export", argc, argv);
  const int count = int(args.size() - 1);
  const option options[] = {
      {"passes", required_argument, nullptr, 'p'},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  uint32_t passes = 1;
  // The leading colon keeps getopt_long from printing errors and makes it return ':' for a missing
  // argument, so the wording is left to option_problem.
  for (int c; (c = getopt_long(count, args.data(), ":p:h", options, nullptr)) != -1;) {
    if (c == 'h') {
      std::fputs(USAGE, stdout);
      return timeline::STATUS_DONE;
    }
    if (c != 'p') return timeline::usage_error("export", timeline::option_problem(c, args), USAGE);
    const auto n = parse_integer(optarg, 1, timeline::MAX_PASSES);
    if (!n)
      return timeline::usage_error("export", "--passes takes a whole number from 1 to 100", USAGE);
    passes = uint32_t(*n);
  }
  if (count - optind != 2) return timeline::usage_error("export", "give FILE and OUT", USAGE);
  const std::string in = args[optind], out = args[optind + 1];
  timeline::Timeline t;
  int status = 0;
  if (!timeline::song_timeline("export", in, passes, t, status)) return status;
  // Without a slash this is npos, and npos + 1 wraps to 0, so the whole name is used; a/b.scr
  // gives b.scr.
  const size_t slash = in.find_last_of('/');
  return timeline::write_result("export", out, midi::export_midi(t, in.substr(slash + 1)));
}

}  // namespace scrtool
