// scrtool export: writes a song file as a Standard MIDI File, exactly as
// the player plays it (midi_export.h), to OUT or to standard output for -.
#include <string>

#include "hostio/file_name.h"
#include "tools/midiexport/midi_export.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

int export_run(const Arguments& a);

}  // namespace

const Subcommand export_command{
    .name = "export",
    .summary = "write a song as the player plays it to a MIDI file",
    .operands = "FILE OUT",
    .details =
        "Writes FILE as the player plays it to a MIDI file (format 1; OUT - for standard\n"
        "output): a tempo track, one track per voice that plays, percussion on channel 10.\n",
    .options = {PASSES_OPTION},
    .min_operands = 2,
    .max_operands = 2,
    .run = export_run,
};

namespace {

int export_run(const Arguments& a) {
  const Subcommand& c = export_command;
  const uint32_t passes = uint32_t(a.whole("passes", 1));
  const std::string& in = a.operands[0];
  const std::string& out = a.operands[1];
  songtimeline::Timeline t;
  int status = 0;
  if (!song_timeline(c, in, out, passes, t, status)) return status;
  return write_result(c, out, midiexport::export_midi(t, hostio::base_name(in)));
}

}  // namespace

}  // namespace scrtool
