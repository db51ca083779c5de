// scrtool draw: draws the piano roll of a song file as the player plays it
// (piano_roll.h) into an SVG or PNG file, chosen by OUT's extension or by
// --format (needed for -, standard output).
#include <strings.h>

#include <string>
#include <vector>

#include "tools/pianoroll/piano_roll.h"
#include "tools/scrtool/numbers.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

int draw_run(const Arguments& a);

}  // namespace

const Subcommand draw_command{
    "draw",
    "draw the piano roll of a song as the player plays it, as SVG or PNG",
    "FILE OUT",
    "Draws the piano roll of FILE as the player plays it into OUT, .svg or .png\n"
    "(OUT - for standard output, with --format).\n",
    {
        {"width", "PX", "width of the picture, 320 to 16000 pixels (default 1200)", 'w'},
        {"passes", "N", "passes of the song, 1 to 100 (default 1)", 'p'},
        {"format", "FMT", "svg or png (default: by OUT's extension)", 'f'},
    },
    2,
    2,
    draw_run,
};

namespace {

bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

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

int draw_run(const Arguments& a) {
  const Subcommand& c = draw_command;
  int width = pianoroll::DEFAULT_WIDTH;
  uint32_t passes = 1;
  if (a.has("width")) {
    const auto n = parse_integer(a.value("width"), pianoroll::MIN_WIDTH, pianoroll::MAX_WIDTH);
    if (!n) return usage_error(c, "--width takes 320 to 16000 pixels");
    width = int(*n);
  }
  if (a.has("passes")) {
    const auto n = parse_integer(a.value("passes"), 1, MAX_PASSES);
    if (!n) return usage_error(c, "--passes takes a whole number from 1 to 100");
    passes = uint32_t(*n);
  }
  const std::string& in = a.operands[0];
  const std::string& out = a.operands[1];
  pianoroll::Format f = pianoroll::Format::svg;
  if (a.has("format")) {
    if (!format_named(a.value("format"), f)) return usage_error(c, "--format is svg or png");
  } else if (ends_with(out, ".png")) {
    f = pianoroll::Format::png;
  } else if (!ends_with(out, ".svg")) {
    return usage_error(c, "OUT ends in .svg or .png, or give --format");
  }

  songtimeline::Timeline t;
  int status = 0;
  if (!song_timeline(c, in, passes, t, status)) return status;
  const pianoroll::Layout layout = pianoroll::lay_out(t, width);
  const size_t slash = in.find_last_of('/');
  std::string title = in.substr(slash + 1) + (t.rhythm ? ", rhythm mode" : ", melodic mode");
  std::vector<uint8_t> picture;
  std::string error;
  const bool drawn = pianoroll::draw(t, layout, title, f, picture, error);
  pianoroll::release_fonts();
  if (!drawn) return fail(c, EXIT_INVALID, error);
  return write_result(c, out, picture);
}

}  // namespace

}  // namespace scrtool
