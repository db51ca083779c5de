// The rolconv program itself: its command line, what it prints, its exit
// status and what it leaves in the output file. Each case runs the built
// binary in a fresh temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/converter/fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::write_bytes;

// Runs the built program once per case and compares standard output, exit status and one file with
// what the case expects. Each run gets its own folder, filled with an optional score, an optional
// bank and an old output file with known content. That old file shows whether a failing run had
// already opened its output: it keeps its content if the failure came earlier, and otherwise holds
// what was written up to the error.
const std::string rolconv = ROLCONV_PATH;

// Runs rolconv with the arguments in folder dir; argv[0] is its path.
test_support::RunResult run_rolconv(const fs::path& dir, const std::vector<std::string>& args) {
  test_support::RunOptions options;
  options.folder = dir;
  test_support::RunResult run = test_support::run_program(rolconv, args, options);
  // EXPECT is used because the ASSERT macros return without a value and so do not fit a function
  // that returns a result.
  EXPECT_TRUE(run.started) << run.error;
  return run;
}

std::optional<Bytes> read_file(const fs::path& path) {
  // Keeps an absent file apart from an empty one, which comes back as zero bytes.
  if (!fs::exists(path)) return std::nullopt;
  return read_bytes(path);
}

Bytes padded(Bytes bytes, size_t size) {
  // Also shortens: the size 950 cuts the score off, while 65535 adds filler after the last voice,
  // which the converter ignores.
  bytes.resize(size, 0xEE);
  return bytes;
}

Bytes score_using(std::initializer_list<const char*> names) {
  rolwriter::Score s = worked_example_score();
  // Replaces the PIANO of the worked example but keeps its notes; the names all stand at tick 0.
  s.voices[0].instruments.clear();
  for (const char* name : names) s.voices[0].instruments.push_back({0, name});
  return bytes_of(s);
}

// Differs from any song the cases expect, so an untouched file cannot be mistaken for a written
// one.
const Bytes old_content{'O', 'L', 'D', '\n'};
// The message names the program by the path it was started with, so this must be defined after
// rolconv, from which it is built.
const std::string usage =
    "Look, here's how it goes:\n  " + rolconv + " <input file> <output_file> <bank_file>\n";

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  // Left as raw bytes so that a case can also give an empty, cut or padded file.
  std::optional<Bytes> score;  // score.rol; nullopt: no such file
  bool with_bank;              // bank.bnk from the test bank
  std::string printed;
  int status;
  // Relative to the run's folder, and not always the file named in the arguments: the /dev/full
  // case checks that old.scr stays as it was.
  std::string output;            // the file to check after the run
  std::optional<Bytes> content;  // its expected content; nullopt: absent
};

// Rests produce no events and there are no instruments, so the song is just the header and the end
// byte, and no bank is needed.
const Bytes rests_only = [] {
  rolwriter::Score s;
  s.voices[0].notes = {{0, 4}};
  return bytes_of(s);
}();

Bytes partial_with_piano() {
  auto r = test_record(0);
  // The count of 2 covers PIANO and VIOLIN, but only the first record was written before the
  // second lookup failed.
  return concat({{0x00, 0x02}, Bytes(r.begin(), r.end())});
}

// The output named here already exists, so success also shows that the old content is replaced.
const std::vector<std::string> normal_args{"score.rol", "old.scr", "bank.bnk"};

// clang-format off
const CliCase cli_cases[] = {
    {"NoArguments", {}, bytes_of(worked_example_score()), true, usage, 255, "old.scr", old_content},
    {"TwoArguments", {"score.rol", "new.scr"}, bytes_of(worked_example_score()), true, usage, 255, "new.scr", {}},
    {"FourArguments", {"score.rol", "new.scr", "bank.bnk", "x"}, bytes_of(worked_example_score()), true, usage, 255,
     "new.scr", {}},
    {"Converts", normal_args, bytes_of(worked_example_score()), true, "Searching for PIANO...\nOkey dokey.\n", 0,
     "old.scr", worked_example_song()},
    {"CreatesTheOutput", {"score.rol", "new.scr", "bank.bnk"}, bytes_of(worked_example_score()), true,
     "Searching for PIANO...\nOkey dokey.\n", 0, "new.scr", worked_example_song()},
    {"MissingScore", normal_args, {}, true, "Can't open .rol file.\n", 255, "old.scr", old_content},
    {"EmptyScore", normal_args, Bytes{}, true, "Not enough memory. (or .rol file too big)\n", 255, "old.scr",
     old_content},
    {"Score65535BytesLoads", normal_args, padded(bytes_of(worked_example_score()), 65535), true,
     "Searching for PIANO...\nOkey dokey.\n", 0, "old.scr", worked_example_song()},
    {"Score65536BytesIsTooBig", normal_args, padded(bytes_of(worked_example_score()), 65536), true,
     "Not enough memory. (or .rol file too big)\n", 255, "old.scr", old_content},
    {"Score65537BytesIsAReadError", normal_args, padded(bytes_of(worked_example_score()), 65537), true,
     "Error reading .rol\n", 255, "old.scr", old_content},
    {"TruncatedScoreLeavesTheOutputAlone", normal_args, padded(bytes_of(worked_example_score()), 950), true,
     "Error reading .rol\n", 255, "old.scr", old_content},
    {"OutputNamedAsTheInputReplacesIt", {"score.rol", "score.rol", "bank.bnk"}, bytes_of(worked_example_score()),
     true, "Searching for PIANO...\nOkey dokey.\n", 0, "score.rol", worked_example_song()},
    {"OutputCannotBeOpened", {"score.rol", "no/such/folder.scr", "bank.bnk"}, bytes_of(worked_example_score()), true,
     "Can't open output file.\n", 255, "old.scr", old_content},
    {"MissingBankWithInstruments", normal_args, bytes_of(worked_example_score()), false,
     "Searching for PIANO...\nCan't find bank file.\n", 255, "old.scr", Bytes{0x00, 0x01}},
    {"MissingBankWithoutInstruments", normal_args, rests_only, false, "Okey dokey.\n", 0, "old.scr",
     Bytes{0x00, 0x00, 0x04}},
    {"MissingInstrument", normal_args, score_using({"PIANO", "VIOLIN"}), true,
     "Searching for PIANO...\nSearching for VIOLIN...\nInstrument: VIOLIN not found in bank file.\n", 255, "old.scr",
     partial_with_piano()},
    {"FailingWrite", {"score.rol", "/dev/full", "bank.bnk"}, bytes_of(worked_example_score()), true,
     "Searching for PIANO...\nError writing output file.\n", 255, "old.scr", old_content},
};
// clang-format on

class Rolconv : public testing::TestWithParam<CliCase> {
 protected:
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, and the two listings are compared as they stand.
    std::sort(names.begin(), names.end());
    return names;
  }

  const test_support::TempDir temp_;
  // Must stay below temp_, because members are initialised in the order they are declared and this
  // one reads the folder's path.
  const fs::path dir_ = temp_.path();
};

TEST_P(Rolconv, PrintsExitsAndWritesAsExpected) {
  const CliCase& t = GetParam();
  if (t.score) write_bytes(dir_ / "score.rol", *t.score);
  if (t.with_bank) write_bytes(dir_ / "bank.bnk", test_bank_bytes());
  write_bytes(dir_ / "old.scr", old_content);
  // Taken after the set-up files are in place, so that a difference can come only from the run.
  const std::vector<std::string> before = listing();

  const test_support::RunResult run = run_rolconv(dir_, t.args);
  EXPECT_EQ(run.out, t.printed);
  EXPECT_EQ(run.status, t.status);
  EXPECT_EQ(run.err, "") << "rolconv never uses standard error";
  // Both sides are optional, so a case with nullopt passes only if the file does not exist.
  EXPECT_EQ(read_file(dir_ / t.output), t.content);
  // Applies only where old.scr is expected to keep its content; other cases may rightly create or
  // change a file.
  if (t.status != 0 && t.output == "old.scr" && t.content == old_content) {
    EXPECT_EQ(listing(), before) << "a failed run created a file";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Rolconv, testing::ValuesIn(cli_cases), test_support::CaseName());

}  // namespace
