// scrtool export: writes a song file as a Standard MIDI File, exactly as
// the player plays it (midi_export.h), to OUT or to standard output for -.
#include <string>

#include "tools/midiexport/midi_export.h"
#include "tools/scrtool/numbers.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

int export_run(const Arguments& a);

}  // namespace

const Subcommand export_command{
    "export",
    "write a song as the player plays it to a MIDI file",
    "FILE OUT",
    "Writes FILE as the player plays it to a MIDI file (format 1; OUT - for standard\n"
    "output): a tempo track, one track per voice that plays, percussion on channel 10.\n",
    {{"passes", "N", "passes of the song, 1 to 100 (default 1)", 'p'}},
    2,
    2,
    export_run,
};

namespace {

int export_run(const Arguments& a) {
  const Subcommand& c = export_command;
  uint32_t passes = 1;
  if (a.has("passes")) {
    const auto n = parse_integer(a.value("passes"), 1, MAX_PASSES);
    if (!n) return usage_error(c, "--passes takes a whole number from 1 to 100");
    passes = uint32_t(*n);
  }
  const std::string& in = a.operands[0];
  songtimeline::Timeline t;
  int status = 0;
  if (!song_timeline(c, in, passes, t, status)) return status;
  const size_t slash = in.find_last_of('/');
  return write_result(c, a.operands[1], midiexport::export_midi(t, in.substr(slash + 1)));
}

}  // namespace

}  // namespace scrtool
