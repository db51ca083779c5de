// The shared test helpers themselves: what run_program catches of a child
// and how it ends one, and that temporary folders go.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace test_support;

// Runs small shell scripts through run_program and compares the result with a table row, whose
// `set` function adjusts fresh options first. Separate tests cover a background process that
// outlives the shell, a program that cannot start, the life of a TempDir and the making of test
// names.
struct ShellCase {
  const char* name;
  const char* script;
  void (*set)(RunOptions&);
  // -1 when a signal ends the child; `signal` is 0 when it exits by itself.
  int status;
  int signal;
  const char* out;
  const char* err;
};

void defaults(RunOptions&) {}

const ShellCase shell_cases[] = {
    {"CatchesBothStreamsAndTheStatus", "printf out; printf err >&2; exit 3", defaults, 3, 0, "out",
     "err"},
    {"ReportsTheEndingSignal", "kill -TERM $$", defaults, -1, SIGTERM, "", ""},
    {"FeedsStandardInput", "cat", [](RunOptions& o) { o.input = "fed\n"; }, 0, 0, "fed\n", ""},
    {"StandardInputIsEmptyWithoutInput", "wc -c", defaults, 0, 0, "0\n", ""},
    {"AddsAndDropsEnvironment", "printf \"$ADDED-${HOME:-none}\"",
     [](RunOptions& o) {
       o.env = {{"ADDED", "yes"}};
       // HOM matches HOME as a prefix, so the script's ${HOME:-none} falls back to none.
       o.env_drop_prefixes = {"HOM"};
     },
     0, 0, "yes-none", ""},
    {"RunsInTheFolder", "pwd", [](RunOptions& o) { o.folder = "/"; }, 0, 0, "/\n", ""},
    {"KillsAtTheTimeOut", "exec sleep 30", [](RunOptions& o) { o.timeout_seconds = 0.2; }, -1,
     SIGKILL, "", ""},
    {"ShowsTheTerminal", "[ -t 2 ] && printf tty >&2", [](RunOptions& o) { o.terminal = true; }, 0,
     0, "tty", ""},
};

class RunProgram : public ::testing::TestWithParam<ShellCase> {};

TEST_P(RunProgram, CatchesWhatTheChildDid) {
  const ShellCase& c = GetParam();
  RunOptions options;
  c.set(options);
  const RunResult r = run_program("sh", {"-c", c.script}, options);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.signal, c.signal);
  // Only the time-out row expects SIGKILL, so the signal also tells whether a time-out is due.
  EXPECT_EQ(r.timed_out, c.signal == SIGKILL);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_LT(r.seconds, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Shell, RunProgram, ::testing::ValuesIn(shell_cases), CaseName());

TEST(RunProgramEnd, DoesNotWaitForWhatTheChildLeftRunning) {
  RunOptions options;
  options.timeout_seconds = 20;
  // The background sleep inherits the shell's output, so reading to end of file would last 30
  // seconds; the script prints its process id.
  const RunResult r = run_program("sh", {"-c", "sleep 30 & echo $!"}, options);
  const pid_t left = pid_t(std::atol(r.out.c_str()));
  // atol gives 0 for text without a number, and kill(0, ...) would signal the test's own process
  // group.
  ASSERT_GT(left, 0) << r.out;
  // Success shows the sleep was still there after run_program returned, and also ends it.
  EXPECT_EQ(kill(left, SIGKILL), 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_LT(r.seconds, 10.0);
}

TEST(RunProgramStart, SaysWhyAProgramCannotStart) {
  const RunResult r = run_program("/no/such/program", {});
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.error.find("/no/such/program"), std::string::npos) << r.error;
}

TEST(TempDirTest, IsRemovedWithWhatItHolds) {
  // Declared outside the block so that the path can still be checked once the TempDir is
  // destroyed.
  std::filesystem::path kept;
  {
    TempDir dir;
    kept = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(kept));
    ASSERT_TRUE(write_text(dir.file("a.txt"), "a"));
    // A filled subfolder makes the removal prove itself recursive.
    std::filesystem::create_directory(kept / "sub");
    ASSERT_TRUE(write_bytes(kept / "sub" / "b.bin", {1, 2}));
    EXPECT_EQ(read_bytes(kept / "sub" / "b.bin"), (std::vector<uint8_t>{1, 2}));
    TempDir other;
    EXPECT_NE(other.path(), kept);
    EXPECT_EQ(other.path().parent_path(), kept.parent_path()) << "one root for the process";
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

// GoogleTest names take letters, digits and underscores, so a dot, blank or dash becomes an
// underscore.
TEST(CaseNameTest, MakesValidTestNames) {
  EXPECT_EQ(test_name_of("short.FLAC"), "short_FLAC");
  EXPECT_EQ(test_name_of("bass drum-1"), "bass_drum_1");
  EXPECT_EQ(test_name_of("Already_Good9"), "Already_Good9");
}

}  // namespace
