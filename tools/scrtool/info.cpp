// scrtool info: what the song-input library says of a song file, a VGM
// file, a score or a bank (songinput/input_info.h); --json gives the same
// as one JSON object.
#include <string>
#include <vector>

#include "scoremodel/bank_model.h"
#include "songinput/input_file.h"
#include "songinput/input_info.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

// What info's options set.
struct InfoOptions {
  bool json = false;
  std::string bank;  // "" when not given
};

// Declared ahead because info_command's initializer names info_run, while info_run's failures name
// info_command.
int info_run(const InfoOptions& o, const std::vector<std::string>& operands);

}  // namespace

// Exactly one operand is declared, which info_run relies on when it takes operands[0] without a
// test.
const Subcommand info_command = Command<InfoOptions>{
    .name = "info",
    .summary = "summarize a song file, list it in full and check it against the format's rules",
    .operands = "FILE",
    .operand_files = {"scr vgm vgz rol bnk"},
    .details =
        "Prints a summary of FILE, its instrument table and events with their ticks, and\n"
        "whether it keeps the song format's rules (status 0) or the first rule it breaks\n"
        "and where (status 1). Files longer than 65536 bytes are not read: no player\n"
        "loads them. A VGM file (or .vgz), told by its start whatever its name, is\n"
        "summarized instead: chip, clock, length, loop, writes, GD3 tags, and whether\n"
        "render plays it (status 0) or why not (status 1). A ROL score or an instrument\n"
        "bank (.rol, .bnk) is said to be one, with how rolconv converts it, and\n"
        "summarized: a score's mode, voices, notes, length, instruments and what\n"
        "conversion drops; a bank's instruments and their fields (status 0). With\n"
        "--bank, each of a score's instruments is said to be in BANK or not.\n",
    .options = {bind({.name = "json", .help = "print the same as one JSON object"},
                     &InfoOptions::json),
                bind({.name = "bank",
                      .value = "BANK",
                      .help = "a score: say whether BANK holds each of its instruments",
                      .kind = ValueKind::text},
                     &InfoOptions::bank)},
    .min_operands = 1,
    .max_operands = 1,
    .run = info_run,
};

namespace {

// The kind found while reading FILE decides whether --bank may be used; the bank is loaded before
// anything is printed, so a bad one ends the run with its message alone.
int info_run(const InfoOptions& o, const std::vector<std::string>& operands) {
  const std::string& path = operands[0];
  const songinput::InputFile file = songinput::read_any_input(path);
  if (!file.readable) return fail(info_command, EXIT_USAGE, file.error);
  // Lives until the end of the run because the report is handed a pointer to it.
  scoremodel::Bank bank;
  if (!o.bank.empty()) {
    if (file.kind != songinput::InputKind::score)
      return fail(info_command, EXIT_USAGE,
                  "--bank applies to a ROL score, and " + path + " is none");
    // An unreadable bank is a usage failure, as an unreadable FILE is, but a file that can be read
    // and is no bank gives EXIT_INVALID.
    const songinput::InputFile bank_file = songinput::read_any_input(o.bank);
    if (!bank_file.readable) return fail(info_command, EXIT_USAGE, bank_file.error);
    std::string why;
    // The kind is tested first, so a file of another kind never reaches read(); why then stays
    // empty and the message ends without a colon and reason.
    if (bank_file.kind != songinput::InputKind::bank ||
        !bank.read(bank_file.bytes.data(), bank_file.bytes.size(), &why)) {
      return fail(info_command, EXIT_INVALID,
                  o.bank + " is not an instrument bank" + (why.empty() ? "" : ": " + why));
    }
  }
  // Null says that no bank was asked for. An empty --bank value counts as not given, since the
  // string alone records it.
  const scoremodel::Bank* with = o.bank.empty() ? nullptr : &bank;
  // The report is made for a file that is too long as well; only the status is replaced below.
  const int status =
      songinput::print_input_info(path, file, o.json, with) ? EXIT_DONE : EXIT_INVALID;
  // A file over its bound was refused unread, as one that cannot be read.
  return file.too_long ? refusal_status(file) : status;
}

}  // namespace

}  // namespace scrtool
