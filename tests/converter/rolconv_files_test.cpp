// rolconv against files that are not what they seem: FIFOs, devices and
// directories in the place of the score, bank or song file, the bank named
// as the output, a sparse score of more than 4 GiB, a file-size limit, and
// instrument names that hold control bytes. Each case runs the built
// program in a fresh folder and must end within seconds: a program that
// blocks is killed by its id and the case fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "converter/converter_core.h"
#include "tests/converter/fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::write_bytes;

// Runs the program in dir; kills it by its id after ten seconds.
test_support::RunResult run_in(const fs::path& dir, const std::string& program,
                               const std::vector<std::string>& args) {
  test_support::RunOptions options;
  options.folder = dir;
  options.timeout_seconds = 10;
  test_support::RunResult run = test_support::run_program(program, args, options);
  EXPECT_TRUE(run.started) << run.error;
  EXPECT_FALSE(run.timed_out) << program << " did not end within 10 s";
  return run;
}

std::optional<Bytes> read_file(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return read_bytes(path);
}

const Bytes old_content{'O', 'L', 'D', '\n'};
const Bytes bank = test_bank_bytes();
const Bytes score = bytes_of(worked_example_score());
const Bytes song = worked_example_song();

Bytes score_using(const char* name) {
  rolwriter::Score s = worked_example_score();
  s.voices[0].instruments = {{0, name}};
  return bytes_of(s);
}

// A score whose song file is far longer than 512 bytes.
const Bytes long_score = [] {
  rolwriter::Score s = worked_example_score();
  s.voices[0].notes.assign(400, {60, 1});
  return bytes_of(s);
}();

const std::string searching = "Searching for PIANO...\n";
const std::string okay = "Okey dokey.\n";

// Held open by a case whose FIFO has a reader, closed after it.
int fifo_reader = -1;

void make_fifo(const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0); }
void make_fifo_with_reader(const fs::path& dir) {
  make_fifo(dir);
  fifo_reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo_reader, 0);
}
void make_folder(const fs::path& dir) { fs::create_directory(dir / "folder"); }
void link_bank(const fs::path& dir) { fs::create_hard_link(dir / "bank.bnk", dir / "link.scr"); }
void symlink_bank(const fs::path& dir) { fs::create_symlink("bank.bnk", dir / "sym.scr"); }
// The score's own bytes followed by a 4 GiB hole: a length whose low 32
// bits are the score's length.
void sparse_score(const fs::path& dir) {
  fs::resize_file(dir / "score.rol", (uint64_t{1} << 32) + fs::file_size(dir / "score.rol"));
}

struct FileCase {
  const char* name;
  std::vector<std::string> args;  // after the program; rolconv runs in the case's folder
  Bytes score;                    // score.rol; bank.bnk is the test bank, old.scr old_content
  void (*prepare)(const fs::path& dir);
  std::string printed;
  int status;
  std::string check;  // the file to check after the run
  std::optional<Bytes> content;
};

std::vector<std::string> args_to(const char* score_path, const char* output,
                                 const char* bank_path) {
  return {score_path, output, bank_path};
}

const FileCase file_cases[] = {
    {"ScoreIsAFifo", args_to("fifo", "old.scr", "bank.bnk"), score, make_fifo,
     "Can't open .rol file.\n", 255, "old.scr", old_content},
    {"ScoreIsAFolder", args_to("folder", "old.scr", "bank.bnk"), score, make_folder,
     "Can't open .rol file.\n", 255, "old.scr", old_content},
    {"ScoreIsADevice", args_to("/dev/zero", "old.scr", "bank.bnk"), score, nullptr,
     "Can't open .rol file.\n", 255, "old.scr", old_content},
    {"SparseScoreOver4GiBIsAReadError", args_to("score.rol", "old.scr", "bank.bnk"), score,
     sparse_score, "Error reading .rol\n", 255, "old.scr", old_content},
    {"BankIsAFifo", args_to("score.rol", "old.scr", "fifo"), score, make_fifo,
     searching + "Can't find bank file.\n", 255, "old.scr", Bytes{0x00, 0x01}},
    {"BankIsAFolder", args_to("score.rol", "old.scr", "folder"), score, make_folder,
     searching + "Can't find bank file.\n", 255, "old.scr", Bytes{0x00, 0x01}},
    {"BankIsADevice", args_to("score.rol", "old.scr", "/dev/zero"), score, nullptr,
     searching + "Can't find bank file.\n", 255, "old.scr", Bytes{0x00, 0x01}},
    {"OutputIsAFifoWithoutReader", args_to("score.rol", "fifo", "bank.bnk"), score, make_fifo,
     "Can't open output file.\n", 255, "old.scr", old_content},
    {"OutputIsAFifoWithReader", args_to("score.rol", "fifo", "bank.bnk"), score,
     make_fifo_with_reader, "Can't open output file.\n", 255, "old.scr", old_content},
    {"OutputIsAFolder", args_to("score.rol", "folder", "bank.bnk"), score, make_folder,
     "Can't open output file.\n", 255, "old.scr", old_content},
    {"OutputMayBeDevNull", args_to("score.rol", "/dev/null", "bank.bnk"), score, nullptr,
     searching + okay, 0, "old.scr", old_content},
    {"OutputIsTheBank", args_to("score.rol", "bank.bnk", "bank.bnk"), score, nullptr,
     "Can't open output file.\n", 255, "bank.bnk", bank},
    {"OutputIsTheBankByAnotherPath", args_to("score.rol", "./bank.bnk", "bank.bnk"), score, nullptr,
     "Can't open output file.\n", 255, "bank.bnk", bank},
    {"OutputIsAHardLinkToTheBank", args_to("score.rol", "link.scr", "bank.bnk"), score, link_bank,
     "Can't open output file.\n", 255, "bank.bnk", bank},
    {"OutputIsASymlinkToTheBank", args_to("score.rol", "sym.scr", "bank.bnk"), score, symlink_bank,
     "Can't open output file.\n", 255, "bank.bnk", bank},
    {"ControlBytesOfANamePrintAsQuestionMarks", args_to("score.rol", "old.scr", "bank.bnk"),
     score_using("\x1b[2J\n\x7f\xe9"), nullptr,
     "Searching for ?[2J??\xe9...\nInstrument: ?[2J??\xe9 not found in bank file.\n", 255,
     "old.scr", Bytes{0x00, 0x01}},
};

class RolconvFiles : public testing::TestWithParam<FileCase> {
 protected:
  void TearDown() override {
    if (fifo_reader >= 0) close(fifo_reader);
    fifo_reader = -1;
  }
  const test_support::TempDir temp_;
  const fs::path dir_ = temp_.path();
};

TEST_P(RolconvFiles, RefusesWithoutBlockingOrHarm) {
  const FileCase& t = GetParam();
  write_bytes(dir_ / "score.rol", t.score);
  write_bytes(dir_ / "bank.bnk", bank);
  write_bytes(dir_ / "old.scr", old_content);
  if (t.prepare) t.prepare(dir_);

  test_support::RunResult run = run_in(dir_, ROLCONV_PATH, t.args);
  EXPECT_EQ(run.out, t.printed);
  EXPECT_EQ(run.status, t.status);
  EXPECT_EQ(read_file(dir_ / t.check), t.content);
}

INSTANTIATE_TEST_SUITE_P(Cases, RolconvFiles, testing::ValuesIn(file_cases),
                         test_support::CaseName());

// Under `ulimit -f 1` (512 bytes) the write that passes the limit fails and
// is reported; the file keeps what fitted.
TEST(RolconvFileSizeLimit, WriteBeyondTheLimitIsAnError) {
  const test_support::TempDir temp;
  write_bytes(temp.path() / "score.rol", long_score);
  write_bytes(temp.path() / "bank.bnk", bank);
  Bytes whole =
      convert_in_memory(long_score.data(), long_score.size(), bank.data(), bank.size()).song;
  ASSERT_GT(whole.size(), 512u);

  test_support::RunResult run = run_in(temp.path(), "/bin/sh",
                                       {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", ROLCONV_PATH,
                                        "score.rol", "new.scr", "bank.bnk"});
  EXPECT_EQ(run.out, searching + "Error writing output file.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(read_file(temp.path() / "new.scr"), Bytes(whole.begin(), whole.begin() + 512));
}

}  // namespace
