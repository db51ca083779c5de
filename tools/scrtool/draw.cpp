// scrtool draw: draws the piano roll of a song file as the player plays it
// (piano_roll.h) into an SVG or PNG file, chosen by --format or by OUT's
// extension (SVG for -, standard output).
#include <cstdio>
#include <string>
#include <vector>

#include "hostio/file_name.h"
#include "tools/pianoroll/piano_roll.h"
#include "tools/scrtool/shared_options.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

// What draw's options set.
struct DrawOptions {
  // The help's default is a separate text in the table below, so a change here needs one there
  // too.
  long long width = pianoroll::DEFAULT_WIDTH;
  long long passes = 1;
  // Empty means that --format was not given and OUT decides.
  std::optional<std::string> format;
  bool verbose = false;
};

// Declared ahead because the table entry points to it, while its body needs the entry for error
// messages.
int draw_run(const DrawOptions& o, const std::vector<std::string>& operands);

}  // namespace

// The format words are spelled as draw_run compares them, in lower case; the parser turns
// "--format PNG" into "png". Because min_operands and max_operands are both 2, draw_run can index
// its operands without checking.
const Subcommand draw_command = Command<DrawOptions>{
    .name = "draw",
    .summary = "draw the piano roll of a song as the player plays it, as SVG or PNG",
    .operands = "FILE OUT",
    .operand_files = {"scr", "svg png"},
    .details =
        "Draws the piano roll of FILE as the player plays it into OUT, .svg or .png\n"
        "(OUT - for standard output, as SVG unless --format names PNG).\n",
    .options =
        {
            bind({.name = "width",
                  .value = "PX",
                  .help = "width of the picture",
                  .short_name = 'w',
                  .kind = ValueKind::whole,
                  .low = pianoroll::MIN_WIDTH,
                  .high = pianoroll::MAX_WIDTH,
                  .unit = "pixels",
                  .default_value = "1200"},
                 &DrawOptions::width),
            passes_option<DrawOptions>(),
            bind({.name = "format",
                  .value = "FMT",
                  .help = "the picture's format",
                  .short_name = 'f',
                  .kind = ValueKind::choice,
                  .words = {"svg", "png"},
                  .default_value = "by OUT's extension, svg for -"},
                 &DrawOptions::format),
            verbose_option<DrawOptions>(),
        },
    .min_operands = 2,
    .max_operands = 2,
    .run = draw_run,
};

namespace {

// Settles the format first, then builds the timeline, lays it out, draws into memory and writes
// the result. OUT is handed to write_result only once the drawing has succeeded.
int draw_run(const DrawOptions& o, const std::vector<std::string>& operands) {
  const Subcommand& c = draw_command;
  // The parser has already held the value between MIN_WIDTH and MAX_WIDTH.
  const int width = int(o.width);
  const uint32_t passes = uint32_t(o.passes);
  const std::string& in = operands[0];
  const std::string& out = operands[1];
  // --format comes first, then SVG for "-", then the extension: "--format svg" with roll.png as
  // OUT writes SVG into roll.png.
  const std::string format = o.format ? *o.format : out == "-" ? "svg" : hostio::extension_of(out);
  pianoroll::Format f = pianoroll::Format::svg;
  if (format == "png") {
    f = pianoroll::Format::png;
  } else if (format != "svg") {
    // Reached only through OUT's extension, as the parser admits no other --format word. It comes
    // before the song is read.
    return usage_error(c, "OUT ends in .svg or .png, or give --format");
  }
  // Set by the helpers below when they end the run, and then returned unchanged.
  int status = 0;
  // A PNG is no text: a terminal gets none.
  if (f == pianoroll::Format::png && terminal_output(c, out, status)) return status;
  if (o.verbose)
    std::fprintf(stderr, "scrtool draw: %s: %s, %d pixels wide, %u %s\n",
                 out == "-" ? "standard output" : out.c_str(), format.c_str(), width, passes,
                 passes == 1 ? "pass" : "passes");

  songtimeline::Timeline t;
  if (!song_timeline(c, in, out, passes, t, status)) return status;
  const pianoroll::Layout layout = pianoroll::lay_out(t, width);
  std::string title = hostio::base_name(in) + (t.rhythm ? ", rhythm mode" : ", melodic mode");
  std::vector<uint8_t> picture;
  std::string error;
  const bool drawn = pianoroll::draw(t, layout, title, f, picture, error);
  // Runs before the result is tested, so the fonts are released after a failed drawing as well.
  pianoroll::release_fonts();
  if (!drawn) return fail(c, EXIT_INVALID, error);
  return write_result(c, out, picture);
}

}  // namespace

}  // namespace scrtool
