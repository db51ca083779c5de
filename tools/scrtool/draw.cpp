// scrtool draw: draws the piano roll of a song file as the player plays it
// (piano_roll.h) into an SVG or PNG file, chosen by OUT's extension or by
// --format (needed for -, standard output).
#include <string>
#include <vector>

#include "hostio/file_name.h"
#include "tools/pianoroll/piano_roll.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

// Draws a song's piano roll: the options and operands are read, the song becomes a timeline, the
// timeline is laid out and drawn into a byte vector, and write_result sends that to OUT. The
// handler is declared ahead of the table because each refers to the other: the table holds its
// address, and the handler passes the table entry to the error functions.
int draw_run(const Arguments& a);

}  // namespace

const Subcommand draw_command{
    .name = "draw",
    .summary = "draw the piano roll of a song as the player plays it, as SVG or PNG",
    .operands = "FILE OUT",
    .details =
        "Draws the piano roll of FILE as the player plays it into OUT, .svg or .png\n"
        "(OUT - for standard output, with --format).\n",
    .options =
        {
            {.name = "width",
             .value = "PX",
             .help = "width of the picture",
             .short_name = 'w',
             .kind = ValueKind::whole,
             .low = pianoroll::MIN_WIDTH,
             .high = pianoroll::MAX_WIDTH,
             .unit = "pixels",
             .default_value = "1200"},
            PASSES_OPTION,
            {.name = "format",
             .value = "FMT",
             .help = "the picture's format",
             .short_name = 'f',
             .kind = ValueKind::choice,
             .words = {"svg", "png"},
             .default_value = "by OUT's extension"},
        },
    .min_operands = 2,
    .max_operands = 2,
    .run = draw_run,
};

namespace {

int draw_run(const Arguments& a) {
  const Subcommand& c = draw_command;
  const int width = int(a.whole("width", pianoroll::DEFAULT_WIDTH));
  const uint32_t passes = uint32_t(a.whole("passes", 1));
  // Both indexes exist because the entry demands exactly two operands.
  const std::string& in = a.operands[0];
  const std::string& out = a.operands[1];
  // --format wins over the extension, so "-f png" with an OUT ending in .svg gives PNG data.
  const std::string format = a.has("format") ? a.value("format") : hostio::extension_of(out);
  pianoroll::Format f = pianoroll::Format::svg;
  if (format == "png") {
    f = pianoroll::Format::png;
  } else if (format != "svg") {
    // Checked before the song is read, so an OUT without a known format fails early.
    return usage_error(c, "OUT ends in .svg or .png, or give --format");
  }

  songtimeline::Timeline t;
  int status = 0;
  // On failure song_timeline has set status, which is passed on as the exit status.
  if (!song_timeline(c, in, out, passes, t, status)) return status;
  const pianoroll::Layout layout = pianoroll::lay_out(t, width);
  std::string title = hostio::base_name(in) + (t.rhythm ? ", rhythm mode" : ", melodic mode");
  std::vector<uint8_t> picture;
  std::string error;
  const bool drawn = pianoroll::draw(t, layout, title, f, picture, error);
  // Released before the result is tested, so the fonts are let go after a failed drawing too.
  pianoroll::release_fonts();
  if (!drawn) return fail(c, EXIT_INVALID, error);
  return write_result(c, out, picture);
}

}  // namespace

}  // namespace scrtool
