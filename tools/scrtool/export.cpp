// scrtool export: writes a song file as a Standard MIDI File, exactly as
// the player plays it (midi_export.h), to OUT or to standard output for -.
#include <cstdio>
#include <string>

#include "hostio/file_name.h"
#include "tools/midiexport/midi_export.h"
#include "tools/scrtool/shared_options.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

// What export's options set.
struct ExportOptions {
  long long passes = 1;
  bool verbose = false;
};

int export_run(const ExportOptions& o, const std::vector<std::string>& operands);

}  // namespace

const Subcommand export_command = Command<ExportOptions>{
    .name = "export",
    .summary = "write a song as the player plays it to a MIDI file",
    .operands = "FILE OUT",
    .operand_files = {"scr", "mid"},
    .details =
        "Writes FILE as the player plays it to a MIDI file (format 1; OUT - for standard\n"
        "output): a tempo track, one track per voice that plays, percussion on channel 10.\n",
    .options = {passes_option<ExportOptions>(), verbose_option<ExportOptions>()},
    .min_operands = 2,
    .max_operands = 2,
    .run = export_run,
};

namespace {

int export_run(const ExportOptions& o, const std::vector<std::string>& operands) {
  const Subcommand& c = export_command;
  const uint32_t passes = uint32_t(o.passes);
  const std::string& in = operands[0];
  const std::string& out = operands[1];
  int status = 0;
  // A MIDI file is no text: a terminal gets none.
  if (terminal_output(c, out, status)) return status;
  if (o.verbose)
    std::fprintf(stderr, "scrtool export: %s: MIDI, %u %s\n",
                 out == "-" ? "standard output" : out.c_str(), passes,
                 passes == 1 ? "pass" : "passes");
  songtimeline::Timeline t;
  if (!song_timeline(c, in, out, passes, t, status)) return status;
  return write_result(c, out, midiexport::export_midi(t, hostio::base_name(in)));
}

}  // namespace

}  // namespace scrtool
