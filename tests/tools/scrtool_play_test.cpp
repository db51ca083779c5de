// scrtool play on SDL's disk driver: it plays for as long as asked, quiet
// unless standard error is a terminal, stops within 100 ms on SIGINT or
// SIGTERM with status 0, and refuses bad command lines, files and songs
// with a message and its documented status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/background_process.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;
using namespace std::chrono_literals;
using test_support::RunOptions;
using test_support::RunResult;

// Bytes a second on the disk driver: 48 kHz, 16-bit mono.
constexpr double BYTES_PER_SECOND = 48000 * 2;

// Runs scrtool play with SDL's disk driver, which writes the sound to a file in place of a device,
// so the tests judge playing by that file's size and bytes.
class PlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { become_subreaper(); }
  // googletest calls this after a failed ASSERT too, which matters to PlayStopTest: it can leave
  // its body while the player it spawned is still running.
  void TearDown() override { end_children(); }

  // Songs are named relative to the temporary folder, and the sound goes to sound_. A test that
  // needs another driver replaces env as a whole, and one that needs a terminal or input sets it
  // on the copy it gets.
  RunOptions options() const {
    RunOptions o;
    o.folder = dir_.path();
    o.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound_}};
    o.timeout_seconds = 30;
    return o;
  }
  // Kept apart from play() because PlayStopTest spawns the program itself and needs the same
  // argument list.
  static std::vector<std::string> play_args(const std::vector<std::string>& args) {
    std::vector<std::string> all{"play"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  RunResult play(const std::vector<std::string>& args, RunOptions o) const {
    return test_support::run_program(SCRTOOL_PATH, play_args(args), o);
  }
  RunResult play(const std::vector<std::string>& args) const { return play(args, options()); }
  // A file that is not there yet counts as 0 seconds, so this can be polled while the player is
  // still starting. 96000 bytes make one second.
  double seconds_written() const {
    struct stat st {};
    return stat(sound_.c_str(), &st) == 0 ? double(st.st_size) / BYTES_PER_SECOND : 0;
  }

  // Has to stay ahead of sound_, whose initial value asks dir_ for a path: members are initialized
  // in the order of their declaration.
  TempDir dir_;
  std::string sound_ = dir_.file("sound.raw");
};

// One note and the end: a pass is 2 ticks plus the 30-tick loop gap, 96
// timer interrupts, 5.27 s.
Bytes short_song() {
  return song_image(0, {sine_instrument()},
                    {ev_instrument(0, 0), ev_note(0, 69, 2), ev_wait(2), ev_end()});
}
// One timer interrupt is 65536 counts of 12 crystal cycles at 14318180 Hz, 0.0549 s; 96 of them
// make 5.27 s.
constexpr double PASS_SECONDS = 96 * 65536.0 * 12 / 14318180;

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;
};

// PlayTest already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class PlayRefusalTest : public PlayTest, public ::testing::WithParamInterface<Refusal> {};

// Each case finds all of these files in its folder and picks one by its arguments. The sizes sit
// just past two bounds: 30001 bytes are read and judged too large for a song (status 1), 65537 are
// refused unread (status 2).
TEST_P(PlayRefusalTest, SaysWhyWithItsStatus) {
  write_bytes(dir_.file("song.scr"), short_song());
  write_bytes(dir_.file("empty.scr"), {});
  write_bytes(dir_.file("huge.scr"), Bytes(30001, 0));
  write_bytes(dir_.file("past_the_bound.scr"), Bytes(65537, 0));
  write_bytes(dir_.file("tune.vgm"), {'V', 'g', 'm', ' ', 0, 0, 0, 0});
  mkdir(dir_.file("folder.scr").c_str(), 0700);
  const RunResult r = play(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.out, "");
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the prefix.
  EXPECT_EQ(r.err.rfind("scrtool play: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // The disk driver makes its file when the device is opened, so a missing file shows that the
  // refusal came first.
  EXPECT_FALSE(exists(sound_)) << "no device was opened";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayRefusalTest,
    ::testing::Values(
        Refusal{"no_file", {}, 2, "expects FILE, got 0 operands"},
        Refusal{"two_files", {"song.scr", "song.scr"}, 2, "got 2 operands"},
        Refusal{"unknown_option", {"song.scr", "--loud"}, 2, "unknown option '--loud'"},
        Refusal{"seconds_without_value",
                {"song.scr", "--seconds"},
                2,
                "option '--seconds' needs a value"},
        Refusal{"seconds_zero", {"song.scr", "--seconds", "0"}, 2, "--seconds takes"},
        Refusal{"seconds_negative", {"song.scr", "--seconds=-1"}, 2, "--seconds takes"},
        Refusal{"seconds_hex", {"song.scr", "--seconds", "0x10"}, 2, "--seconds takes"},
        Refusal{"seconds_over_a_day", {"song.scr", "--seconds", "86401"}, 2, "--seconds takes"},
        Refusal{"loops_zero", {"song.scr", "--loops", "0"}, 2, "--loops takes"},
        Refusal{"loops_fraction", {"song.scr", "--loops", "1.5"}, 2, "--loops takes"},
        Refusal{"mute_not_a_list", {"song.scr", "--mute", "1,,2"}, 2, "--mute takes a list"},
        Refusal{"solo_past_voice_10", {"song.scr", "--solo=11"}, 2, "--solo takes a list"},
        Refusal{"missing_file", {"none.scr"}, 2, "cannot open none.scr"},
        Refusal{"a_folder", {"folder.scr"}, 2, "cannot open folder.scr: Is a directory"},
        // A verdict is its own sentence: the file, then what is wrong with it.
        Refusal{
            "empty_song", {"empty.scr"}, 1, "scrtool play: empty.scr is empty: no player loads it"},
        Refusal{
            "song_too_large", {"huge.scr"}, 1, "scrtool play: huge.scr has 30001 bytes: more than"},
        Refusal{"vgm_file", {"tune.vgm"}, 1, "scrtool play: tune.vgm is a VGM file, not a song"},
        // Refused unread, as a file that cannot be read.
        Refusal{"past_the_read_bound", {"past_the_bound.scr"}, 2, "is longer than 65536 bytes"}),
    test_support::CaseName());

// No driver of that name, and a driver whose library reports the missing
// device in lines of its own (ALSA, a device it does not know): one line.
TEST_F(PlayTest, WithoutSoundDeviceSaysSoInOneLineAndEndsWith2) {
  write_bytes(dir_.file("song.scr"), short_song());
  const struct {
    const char* driver;
    const char* device;
  } cases[] = {{"no-such-driver", ""}, {"alsa", "scr-no-such-device"}};
  for (const auto& c : cases) {
    RunOptions o = options();
    // Replaces the disk driver's settings altogether, so that SDL really tries the driver named
    // here.
    o.env = {{"SDL_AUDIODRIVER", c.driver}, {"AUDIODEV", c.device}};
    const RunResult r = play({"song.scr"}, o);
    EXPECT_EQ(r.status, 2) << c.driver;
    EXPECT_EQ(r.err.rfind("scrtool play: cannot open a sound device: ", 0), 0u) << r.err;
    // The first line break has to be the last character. The prefix check above rules out empty
    // text, for which both sides would be npos and equal.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST_F(PlayTest, HelpGoesToStandardOutput) {
  const RunResult r = play({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: scrtool play [OPTION]... FILE\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(PlayTest, PlaysForTheSecondsAskedQuietly) {
  write_bytes(dir_.file("song.scr"), short_song());
  const RunResult r = play({"song.scr", "--seconds", "1.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // (SDL's disk driver says where it writes.)
  EXPECT_EQ(r.err.find(" pass "), std::string::npos) << "no display in a pipe or file: " << r.err;
  // The device is fed in whole buffers, and it plays out what it holds.
  EXPECT_GE(seconds_written(), 1.5);
  // Allows 0.7 s for the whole buffers fed beyond the 1.5 s asked.
  EXPECT_LT(seconds_written(), 2.2);
  // Wall-clock time: the player has to keep real time even though a disk could take the sound at
  // once. The upper bound leaves 2 s for starting and ending.
  EXPECT_GE(r.seconds, 1.5);
  EXPECT_LT(r.seconds, 3.5);
}

TEST_F(PlayTest, PlaysWholePassesForLoops) {
  write_bytes(dir_.file("song.scr"), short_song());
  const RunResult r = play({"song.scr", "--loops=1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GE(seconds_written(), PASS_SECONDS);
  // With the same 0.7 s for buffers the limit is 5.97 s, far below the 10.55 s that a second pass
  // would give.
  EXPECT_LT(seconds_written(), PASS_SECONDS + 0.7);
}

// "-" plays the song on standard input, as the file it holds.
TEST_F(PlayTest, PlaysTheSongOnStandardInput) {
  const Bytes song = short_song();
  RunOptions o = options();
  // The song holds zero bytes, so it is copied by its iterators and not as a C string.
  o.input.assign(song.begin(), song.end());
  const RunResult r = play({"-", "--loops=1"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GE(seconds_written(), PASS_SECONDS);
  EXPECT_LT(seconds_written(), PASS_SECONDS + 0.7);
}

struct Stopper {
  const char* name;
  int signal;
};

class PlayStopTest : public PlayTest, public ::testing::WithParamInterface<Stopper> {};

// Starts the player without a length, waits until sound is being written, sends the signal and
// times the end.
TEST_P(PlayStopTest, StopsWithin100msWithStatus0) {
  write_bytes(dir_.file("song.scr"), short_song());
  Spawn how;
  how.args = play_args({"song.scr"});
  how.options = options();
  const pid_t pid = spawn(SCRTOOL_PATH, how);
  // Half a second of sound proves that the player is up and playing, so the signal does not arrive
  // during start-up. It is also well inside the first pass of 5.27 s, so the song cannot have
  // ended by itself.
  ASSERT_TRUE(eventually([&] { return seconds_written() > 0.5; }, 10s));
  ASSERT_EQ(kill(pid, GetParam().signal), 0);
  const Ending r = wait_for(pid, 5s);
  ASSERT_TRUE(r.ended);
  // An EXPECT, so that a slow stop still has its time recorded in the test report by the next
  // line.
  EXPECT_LT(r.seconds, 0.100);
  RecordProperty("seconds_to_end", std::to_string(r.seconds));
  EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayStopTest,
                         ::testing::Values(Stopper{"sigint", SIGINT}, Stopper{"sigterm", SIGTERM}),
                         test_support::CaseName());

TEST_F(PlayTest, ShowsTimePassAndVoicesOnATerminal) {
  write_bytes(dir_.file("song.scr"), short_song());
  RunOptions o = options();
  // The display appears only on a terminal, and what was written there comes back in r.out.
  o.terminal = true;
  const RunResult r = play({"song.scr", "--seconds", "1"}, o);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string& screen = r.out;
  // The note sounds on voice 0 for the first two ticks (0.33 s).
  EXPECT_NE(screen.find(" s / 5.3 s  pass 1  voices 0----------"), std::string::npos) << screen;
  // The field has eleven places, one for each voice from 0 to 10. After the 2 ticks of the note, 6
  // interrupts or 0.33 s, the place of voice 0 turns back to a dash, which one second of playing
  // is long enough to show.
  EXPECT_NE(screen.find("s / 5.3 s  pass 1  voices -----------"), std::string::npos) << screen;
  // Takes what follows the last character that is no line ending: exactly one line end, which a
  // terminal turns from "\n" into "\r\n".
  EXPECT_EQ(screen.substr(screen.find_last_not_of("\r\n") + 1), "\r\n") << "the line is ended";
}

TEST_F(PlayTest, QuietShowsNoLineAndVerboseTheSettings) {
  write_bytes(dir_.file("song.scr"), short_song());
  RunOptions o = options();
  o.terminal = true;
  const RunResult quiet = play({"-q", "song.scr", "--seconds", "0.5"}, o);
  EXPECT_EQ(quiet.status, 0) << quiet.out;
  EXPECT_EQ(quiet.out.find(" pass 1 "), std::string::npos) << quiet.out;
  // Runs without a terminal, so the settings of -v do not depend on the display. Two passes would
  // take 10.5 s, so the half second ends the run.
  const RunResult verbose = play({"song.scr", "--loops", "2", "--seconds=0.5", "-v"});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("scrtool play: song: song.scr, one pass 5.3 s\n"
                             "scrtool play: length: 0.5 s or 2 passes, whichever ends first\n"),
            std::string::npos)
      << verbose.err;
}

// The song's one voice muted: the device gets silence, and -v says so.
TEST_F(PlayTest, MutedVoicesAreLeftOutOfTheSound) {
  write_bytes(dir_.file("song.scr"), short_song());
  // Silence in signed 16-bit samples is zero bytes throughout. An empty file would count as silent
  // too, which is why the muted run is also checked for its length.
  const auto silent = [this] {
    const Bytes bytes = read_bytes(sound_);
    return std::count(bytes.begin(), bytes.end(), 0) == std::ptrdiff_t(bytes.size());
  };
  // The same song unmuted comes first; without it, a player that always wrote zeros would pass.
  ASSERT_EQ(play({"song.scr", "--seconds=1"}).status, 0);
  EXPECT_FALSE(silent()) << "the voice sounds";
  // The only note is on voice 0, which the solo list 1-8 leaves out.
  const RunResult muted = play({"song.scr", "--seconds=1", "--solo=1-8", "-v"});
  EXPECT_EQ(muted.status, 0) << muted.err;
  EXPECT_NE(muted.err.find("scrtool play: voices: 1-8 sound, 0 muted\n"), std::string::npos)
      << muted.err;
  EXPECT_GE(seconds_written(), 1.0);
  EXPECT_TRUE(silent()) << "nothing of the muted voice";
}

}  // namespace
