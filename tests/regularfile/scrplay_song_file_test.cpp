// scrplay whose canon2.scr is no regular file: it says it cannot load the
// song and ends with 255 at once, instead of blocking on a FIFO that has
// no writer or reading a folder or device. Each case runs the built
// program in a fresh folder; one that blocks is killed by its id.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct SongFileCase {
  const char* name;
  void (*make)(const fs::path& song);
};

const SongFileCase song_file_cases[] = {
    {"Fifo", [](const fs::path& song) { ASSERT_EQ(mkfifo(song.c_str(), 0644), 0); }},
    {"Folder", [](const fs::path& song) { fs::create_directory(song); }},
    {"Device", [](const fs::path& song) { fs::create_symlink("/dev/zero", song); }},
};

class ScrplaySongFile : public testing::TestWithParam<SongFileCase> {};

TEST_P(ScrplaySongFile, CannotBeLoaded) {
  const test_support::TempDir temp;
  GetParam().make(temp.path() / "canon2.scr");
  test_support::RunOptions options;
  options.folder = temp.path();
  options.timeout_seconds = 10;
  test_support::RunResult run = test_support::run_program(SCRPLAY_PATH, {}, options);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_FALSE(run.timed_out) << "scrplay did not end within 10 s";
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "Couldn't load song.\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrplaySongFile, testing::ValuesIn(song_file_cases),
                         test_support::CaseName());

}  // namespace
