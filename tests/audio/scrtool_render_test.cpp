// scrtool render from the command line: argument errors and unreadable
// songs end with a message and status 1, a good run writes its file and
// prints nothing, and on a terminal a progress bar runs to 100%.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "run_program.h"
#include "test_songs.h"

namespace {

using namespace audio_test;

using test_support::RunResult;

// Runs scrtool render with the arguments in `dir`, on pipes or on a
// terminal.
RunResult run_render(const TempDir& dir, const std::vector<std::string>& args,
                     bool terminal = false) {
  // The subcommand goes first and the caller's arguments follow in order. The child runs with the
  // temporary folder as its working folder, so bare names such as song.scr in the arguments mean
  // the same files as dir.file("song.scr") in the tests.
  std::vector<std::string> words{"render"};
  words.insert(words.end(), args.begin(), args.end());
  test_support::RunOptions options;
  options.folder = dir.path();
  options.terminal = terminal;
  const RunResult r = test_support::run_program(SCRTOOL_PATH, words, options);
  // Not fatal: the caller still gets the result, and the reason for a failed start is printed next
  // to its own failures.
  EXPECT_TRUE(r.started) << r.error;
  return r;
}

// A minimal song that renders successfully, so an error case using it fails because of its
// arguments and not its input.
Bytes short_song() {
  return song_image(0, {sine_instrument()}, {ev_instrument(0, 0), ev_note(0, 69, 3), ev_wait(4), ev_end()});
}

// `args` are the words after "render". `message` needs to be only a part of the text on standard
// error, so a case can name just the option at fault.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

class RenderCommandErrorTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(RenderCommandErrorTest, EndsWithStatus1AndAMessage) {
  TempDir dir;
  // Both files exist in every case, which leaves none.scr as the one input that is really absent.
  write_bytes(dir.file("song.scr"), short_song());
  write_bytes(dir.file("empty.scr"), {});
  const RunResult r = run_render(dir, GetParam().args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(r.err.rfind("scrtool render: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
}

// The --seconds rows cover a missing value (the option is the last word), a word that is no
// number, and both ends of the range: 0 and 90000 are refused, while the terminal test below
// renders 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderCommandErrorTest,
    ::testing::Values(ArgumentCase{"nothing", {}, "no FILE"}, ArgumentCase{"no_out", {"song.scr"}, "no OUT"},
                      ArgumentCase{"three_files", {"song.scr", "out.wav", "more.wav"}, "one FILE and one OUT"},
                      ArgumentCase{"unknown_option", {"song.scr", "out.wav", "--loud"}, "unknown option --loud"},
                      ArgumentCase{"seconds_missing", {"song.scr", "out.wav", "--seconds"}, "needs a value"},
                      ArgumentCase{"seconds_not_a_number", {"song.scr", "out.wav", "--seconds", "ten"}, "--seconds"},
                      ArgumentCase{"seconds_zero", {"song.scr", "out.wav", "--seconds", "0"}, "--seconds"},
                      ArgumentCase{"seconds_too_many", {"song.scr", "out.wav", "--seconds", "90000"}, "--seconds"},
                      ArgumentCase{"rate_fraction", {"song.scr", "out.wav", "--rate", "44100.5"}, "--rate"},
                      ArgumentCase{"rate_too_high", {"song.scr", "out.wav", "--rate", "1000000"}, "--rate"},
                      ArgumentCase{"wrong_extension", {"song.scr", "out.mp3"}, ".wav, .flac or .vgm"},
                      ArgumentCase{"missing_song", {"none.scr", "out.wav"}, "cannot load song none.scr"},
                      ArgumentCase{"empty_song", {"empty.scr", "out.wav"}, "cannot load song empty.scr"}),
    test_support::CaseName());

TEST(RenderCommand, WritesEachKindQuietly) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  for (const char* out : {"out.wav", "out.flac", "out.vgm"}) {
    const RunResult r = run_render(dir, {"song.scr", out, "--rate", "22050"});
    EXPECT_EQ(r.status, 0) << out << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is not a terminal";
    // A missing file makes file_size throw, which also fails the test. A plain WAV header takes 44
    // bytes, so a file of header alone would not pass.
    EXPECT_GT(std::filesystem::file_size(dir.file(out)), 100u) << out;
  }
}

TEST(RenderCommand, DrawsAProgressBarOnATerminal) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  const RunResult r = run_render(dir, {"song.scr", "out.wav", "--seconds", "120"}, true);
  // On a terminal the bar is looked for in `out`, not `err`, so the whole screen text serves as
  // the failure message.
  const std::string& screen = r.out;
  EXPECT_EQ(r.status, 0) << screen;
  // The carriage return takes the cursor back to the line's start, so each bar overwrites the
  // last.
  EXPECT_NE(screen.find("\r["), std::string::npos) << screen;
  // The total shown is the length asked for with --seconds.
  EXPECT_NE(screen.find("100%  120.0 s of 120.0 s"), std::string::npos) << screen;
}

}  // namespace
