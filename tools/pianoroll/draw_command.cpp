// scrtool draw: draws the piano roll of a song file as the player plays it
// (piano_roll.h) into an SVG or PNG file, chosen by OUT's extension or by
// --format (needed for - , standard output).
#include <getopt.h>
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "piano_roll.h"
#include "song_command.h"
#include "subcommand.h"

namespace scrtool {

namespace {

const char USAGE[] =
    "usage: scrtool draw FILE OUT.svg|OUT.png [--width PX] [--passes N] [--format svg|png]\n"
    "Draws the piano roll of FILE as the player plays it (OUT - for standard output).\n"
    "  -w, --width PX     width of the picture, 320-16000 pixels (default 1200)\n"
    "  -p, --passes N     passes of the song, 1-100 (default 1)\n"
    "  -f, --format FMT   svg or png (default: by OUT's extension)\n"
    "  -h, --help         this text\n";

bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  // The length test comes first, so the pointer never falls before the start of a short name. Case
  // is ignored: "song.PNG" ends with ".png".
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Sets f only when the name is known; on false it keeps its old value.
bool format_named(const std::string& name, pianoroll::Format& f) {
  if (strcasecmp(name.c_str(), "svg") == 0) {
    f = pianoroll::Format::svg;
  } else if (strcasecmp(name.c_str(), "png") == 0) {
    f = pianoroll::Format::png;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int draw_main(int argc, char** argv) {
  std::vector<char*> args = timeline::getopt_arguments("scrtool draw", argc, argv);
  // The last entry of args is not counted, so getopt_long does not take it for an argument.
  const int count = int(args.size() - 1);
  const option options[] = {
      {"width", required_argument, nullptr, 'w'},
      {"passes", required_argument, nullptr, 'p'},
      {"format", required_argument, nullptr, 'f'},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  int width = pianoroll::DEFAULT_WIDTH;
  uint32_t passes = 1;
  std::string format;
  // The leading colon in the option string keeps getopt_long from printing its own messages and
  // makes a missing value return ':' instead of '?'. Both reach the default case, which words the
  // error.
  for (int c; (c = getopt_long(count, args.data(), ":w:p:f:h", options, nullptr)) != -1;) {
    switch (c) {
      // Help ends the command as soon as it is met, so nothing after it is checked.
      case 'h': std::fputs(USAGE, stdout); return timeline::STATUS_DONE;
      case 'w': {
        const auto n = parse_integer(optarg, pianoroll::MIN_WIDTH, pianoroll::MAX_WIDTH);
        if (!n) return timeline::usage_error("draw", "--width takes 320 to 16000 pixels", USAGE);
        width = int(*n);
        break;
      }
      case 'p': {
        const auto n = parse_integer(optarg, 1, timeline::MAX_PASSES);
        if (!n)
          return timeline::usage_error("draw", "--passes takes a whole number from 1 to 100",
                                       USAGE);
        passes = uint32_t(*n);
        break;
      }
      // Only stored here; the name is checked after the loop, once FILE and OUT are known to be
      // there.
      case 'f': format = optarg; break;
      default: return timeline::usage_error("draw", timeline::option_problem(c, args), USAGE);
    }
  }
  // optind is now the index of the first argument that is not an option, and exactly two must
  // remain.
  if (count - optind != 2) return timeline::usage_error("draw", "give FILE and OUT", USAGE);
  const std::string in = args[optind], out = args[optind + 1];
  pianoroll::Format f = pianoroll::Format::svg;
  // An explicit format wins over the extension, so OUT may then have any name. Without one, "-"
  // matches neither extension and ends in the usage error.
  if (!format.empty()) {
    if (!format_named(format, f))
      return timeline::usage_error("draw", "--format is svg or png", USAGE);
  } else if (ends_with(out, ".png")) {
    f = pianoroll::Format::png;
  } else if (!ends_with(out, ".svg")) {
    return timeline::usage_error("draw", "OUT ends in .svg or .png, or give --format", USAGE);
  }

  timeline::Timeline t;
  int status = 0;
  if (!timeline::song_timeline("draw", in, passes, t, status)) return status;
  const pianoroll::Layout layout = pianoroll::lay_out(t, width);
  // With no slash this is npos, and npos + 1 wraps to 0, so the title takes the whole name; for
  // "songs/a" the slash is at 5 and the title starts at 6.
  const size_t slash = in.find_last_of('/');
  std::string title = in.substr(slash + 1) + (t.rhythm ? ", rhythm mode" : ", melodic mode");
  std::vector<uint8_t> picture;
  std::string error;
  const bool drawn = pianoroll::draw(t, layout, title, f, picture, error);
  // Released before the result is tested, so that failure and success both pass through it. No
  // drawing follows.
  pianoroll::release_fonts();
  if (!drawn) {
    std::fprintf(stderr, "scrtool draw: %s\n", error.c_str());
    return timeline::STATUS_INVALID;
  }
  // Reached only with a complete picture, so a failed drawing writes nothing to OUT.
  return timeline::write_result("draw", out, picture);
}

}  // namespace scrtool
