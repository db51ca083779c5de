// scrtool import: a standard MIDI file made into a ROL score
// (midiimport/), with what could not be placed reported on standard
// error.
#include <string>

#include "hostio/read_file.h"
#include "midiimport/midi_import.h"
#include "scoremodel/rol_score.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

// What import's options set.
struct ImportSettings {
  std::string bank, map;  // "" when not given
  bool real_time = false;
  bool melodic = false;
};

// The table entry below needs this name, and the body needs the entry for its messages.
int import_run(const ImportSettings& o, const std::vector<std::string>& operands);

// Banks and map files are read within this bound.
constexpr size_t IMPORT_SIDE_FILE_LIMIT = 1u << 20;

}  // namespace

// Requires exactly two operands, which import_run relies on when it indexes them.
const Subcommand import_command = Command<ImportSettings>{
    .name = "import",
    .summary = "make a MIDI file into a ROL score",
    .operands = "IN.mid OUT.rol",
    .operand_files = {"mid midi", "rol"},
    .details =
        "Makes a standard MIDI file (format 0 or 1) into a ROL score for rolconv (OUT - for\n"
        "standard output). A sixteenth note becomes one of the player's ticks (6.068 a\n"
        "second) unless --real-time is given. Notes take free voices: 9, or 6 when\n"
        "channel 10 has drums, which go to the 5 rhythm voices. Each program takes an\n"
        "instrument of the example bank, or of MAP: lines \"PROGRAM NAME\", \"FIRST-LAST\n"
        "NAME\" or \"drum DRUM NAME\" (programs 0-127; DRUM bass-drum, snare, tom-tom,\n"
        "cymbal, hi-hat). Every note that could not be placed is counted on standard\n"
        "error with the time of the first.\n",
    .options =
        {bind({.name = "bank",
               .value = "BANK",
               .help = "a bank that must hold every instrument the score names",
               .kind = ValueKind::text},
              &ImportSettings::bank),
         bind({.name = "map",
               .value = "MAP",
               .help = "a map file of programs to instruments, over the example bank's",
               .kind = ValueKind::text},
              &ImportSettings::map),
         bind({.name = "real-time", .help = "follow the file's own time at 6.068 ticks a second"},
              &ImportSettings::real_time),
         bind({.name = "melodic", .help = "melodic mode: 9 voices, channel 10's drums dropped"},
              &ImportSettings::melodic)},
    .min_operands = 2,
    .max_operands = 2,
    .run = import_run,
};

namespace {

// The whole file at `path`, or a message and the status on failure.
bool read_input_file(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                     int& status) {
  // An unopened file and one over the limit both end with EXIT_USAGE, since their content was not
  // judged. On failure bytes keeps what it held.
  hostio::FileBytes f = hostio::read_file(path, limit);
  if (!f.opened) {
    status = fail(import_command, EXIT_USAGE, f.error);
    return false;
  }
  if (f.too_long) {
    status = fail(import_command, EXIT_USAGE,
                  path + " is longer than " + std::to_string(limit) + " bytes: not read");
    return false;
  }
  // Takes over the buffer without copying it; whatever bytes held before goes away with f. This
  // lets import_run use one vector for the MIDI file, the bank and the map in turn.
  bytes.swap(f.bytes);
  return true;
}

// Reads and parses all inputs and converts the whole score in memory before anything goes to OUT,
// so a refused input or failed conversion ends the run before the write. Files that cannot be read
// give EXIT_USAGE; content that is refused gives EXIT_INVALID with the reason in why.
int import_run(const ImportSettings& o, const std::vector<std::string>& operands) {
  const Subcommand& c = import_command;
  const std::string& in = operands[0];
  const std::string& out = operands[1];
  int status = EXIT_DONE;
  // A score is no text: a terminal gets none.
  if (terminal_output(c, out, status)) return status;
  // The side files are compared with OUT before any file is read, and options that were not given
  // are skipped. The MIDI file gets the same test once it has been read.
  for (const std::string& side : {o.bank, o.map}) {
    if (!side.empty() && output_is_input(c, side, out, status)) return status;
  }
  std::vector<uint8_t> bytes;
  if (!read_input_file(in, midiimport::MIDI_LONGEST_FILE, bytes, status)) return status;
  if (output_is_input(c, in, out, status)) return status;
  midiimport::MidiFile file;
  std::string why;
  if (!midiimport::read_midi(bytes.data(), bytes.size(), &file, &why))
    return fail(c, EXIT_INVALID, in + ": " + why);

  midiimport::ImportOptions options;
  options.real_time = o.real_time;
  options.melodic = o.melodic;
  // Declared outside the block below because options keeps a pointer to it, which must stay valid
  // until import_midi has run. Without --bank that pointer is left as ImportOptions sets it.
  scoremodel::Bank bank;
  if (!o.bank.empty()) {
    const std::string& path = o.bank;
    if (!read_input_file(path, IMPORT_SIDE_FILE_LIMIT, bytes, status)) return status;
    if (!bank.read(bytes.data(), bytes.size(), &why))
      return fail(c, EXIT_INVALID, path + ": " + why);
    options.bank = &bank;
  }
  if (!o.map.empty()) {
    const std::string& path = o.map;
    if (!read_input_file(path, IMPORT_SIDE_FILE_LIMIT, bytes, status)) return status;
    // The map is plain text, so the bytes are turned into a string first. The result goes straight
    // into options.map, whereas the bank is passed by pointer.
    if (!midiimport::read_map(std::string(bytes.begin(), bytes.end()), &options.map, &why))
      return fail(c, EXIT_INVALID, path + ": " + why);
  }

  scoremodel::Score score;
  midiimport::ImportReport report;
  if (!midiimport::import_midi(file, options, &score, &report, &why))
    return fail(c, EXIT_INVALID, in + ": " + why);
  // The score is written before the report is printed, so a failed write ends the run with its own
  // status and no report.
  status = write_result(c, out, scoremodel::write_score(score));
  if (status != EXIT_DONE) return status;
  // The report goes to standard error, which keeps it out of a score sent to standard output with
  // "-". An empty report prints nothing.
  std::string text = report.text();
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    std::fprintf(stderr, "scrtool import: %s\n", text.substr(at, end - at).c_str());
    at = end + 1;
  }
  // Notes that could not be placed appear in the report but do not change the status: the import
  // still counts as done.
  return EXIT_DONE;
}

}  // namespace

}  // namespace scrtool
