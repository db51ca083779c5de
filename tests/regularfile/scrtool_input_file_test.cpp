// scrtool given a song that is no regular file: every subcommand that
// reads one says so and ends with status 2 at once, instead of blocking on
// a FIFO that has no writer or reading a device. Each case runs the built
// program in a fresh folder; one that blocks is killed by its id.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct InputCase {
  const char* name;
  std::vector<std::string> args;  // SONG stands for the input, OUT for an output in the folder
};

// clang-format off
const InputCase input_cases[] = {
    {"Info",   {"info", "SONG"}},
    {"Json",   {"info", "--json", "SONG"}},
    {"Trace",  {"trace", "SONG"}},
    {"Render", {"render", "SONG", "OUT.wav"}},
    {"Draw",   {"draw", "SONG", "OUT.png"}},
    {"Export", {"export", "SONG", "OUT.mid"}},
    {"Play",   {"play", "SONG"}},
};
// clang-format on

struct Kind {
  const char* name;
  void (*make)(const fs::path& song);  // null: /dev/zero
};

const Kind kinds[] = {
    {"Fifo", [](const fs::path& song) { ASSERT_EQ(mkfifo(song.c_str(), 0644), 0); }},
    {"Device", nullptr},
};

class ScrtoolInputFile : public testing::TestWithParam<std::tuple<InputCase, Kind>> {};

TEST_P(ScrtoolInputFile, IsRefusedAsNoRegularFile) {
  const auto& [run_case, kind] = GetParam();
  const test_support::TempDir temp;
  std::string song = "/dev/zero";
  if (kind.make) {
    song = temp.file("song.scr");
    kind.make(song);
  }
  std::vector<std::string> args;
  for (const std::string& a : run_case.args) {
    if (a == "SONG") {
      args.push_back(song);
    } else if (a.rfind("OUT", 0) == 0) {
      args.push_back(temp.file(a));
    } else {
      args.push_back(a);
    }
  }
  test_support::RunOptions options;
  options.folder = temp.path();
  options.env = {{"SDL_AUDIODRIVER", "dummy"}};
  options.timeout_seconds = 10;
  const test_support::RunResult run = test_support::run_program(SCRTOOL_PATH, args, options);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_FALSE(run.timed_out) << "scrtool did not end within 10 s";
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "scrtool " + args[0] + ": " + song + " is not a regular file\n");
  EXPECT_FALSE(fs::exists(temp.file(run_case.args.back()))) << "no output is written";
}

std::string case_name(const testing::TestParamInfo<std::tuple<InputCase, Kind>>& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrtoolInputFile,
                         testing::Combine(testing::ValuesIn(input_cases), testing::ValuesIn(kinds)),
                         case_name);

}  // namespace
