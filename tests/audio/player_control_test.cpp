// The background player's control files, with stand-in players: child
// processes that take the lock and write the PID file as scrplay does.
// Where the files go, what find_player sees, how stop_player and a new
// player's take_lock end a running one, and scrtool stop and status on
// the command line.
#include "hostplayer/player_control.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/audio/background_process.h"
#include "tests/audio/test_songs.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"

namespace {

using namespace audio_test;
using namespace std::chrono_literals;

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before control_paths, which takes the folder from the environment.
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    std::string error;
    ASSERT_TRUE(hostplayer::player_control::control_paths(paths_, error)) << error;
  }
  void TearDown() override { end_children(); }

  // A stand-in player: takes the lock (stopping any running one), writes
  // the PID file unless `starting`, and waits for its end. With
  // `stubborn` it ignores SIGTERM.
  pid_t stand_in(bool starting = false, bool stubborn = false) {
    // The child leaves through _exit or a signal, never by returning, so it does not run on into
    // the test or repeat the parent's exit handlers and buffered output.
    const pid_t pid = fork();
    if (pid == 0) {
      // Set before the lock is taken: once the parent can see this player, SIGTERM is already
      // without effect.
      if (stubborn) signal(SIGTERM, SIG_IGN);
      std::string error;
      if (hostplayer::player_control::take_lock(paths_, error) < 0) _exit(1);
      if (!starting &&
          !hostplayer::player_control::write_pid_file(paths_.pid, getpid(), "/songs", error))
        _exit(1);
      // Without a handler SIGTERM keeps its default action and ends the process here, which is how
      // the tests can read the signal from its wait status.
      for (;;) pause();
    }
    // Compares with this child's pid, since an earlier player may still be the one found while
    // take_lock is ending it.
    EXPECT_TRUE(
        eventually([&] { return hostplayer::player_control::find_player(paths_).pid == pid; }, 5s));
    // The lock comes before the PID file, so finding the player does not yet mean that the file is
    // there.
    if (!starting) {
      EXPECT_TRUE(eventually([&] { return exists(paths_.pid); }, 5s));
    }
    return pid;
  }

  TempDir runtime_;
  hostplayer::player_control::Paths paths_;
};

TEST_F(ControlTest, FilesAreInTheRuntimeFolder) {
  EXPECT_EQ(std::filesystem::path(paths_.folder), runtime_.path());
  EXPECT_EQ(paths_.lock, runtime_.file("scrplay.lock"));
  EXPECT_EQ(paths_.pid, runtime_.file("scrplay.pid"));
}

TEST_F(ControlTest, WithoutRuntimeFolderAPrivateOneUnderTheTemporaryFolder) {
  TempDir tmp;
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", tmp.path().c_str(), 1);
  hostplayer::player_control::Paths paths;
  std::string error;
  ASSERT_TRUE(hostplayer::player_control::control_paths(paths, error)) << error;
  EXPECT_EQ(paths.folder, tmp.file("scrplay-" + std::to_string(getuid())));
  struct stat st {};
  ASSERT_EQ(stat(paths.folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // One that others may enter is refused.
  chmod(paths.folder.c_str(), 0755);
  // The folder now exists with mode 0755; the call has to fail rather than use it or tighten its
  // mode.
  EXPECT_FALSE(hostplayer::player_control::control_paths(paths, error));
  EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
  // Later tests in this process would otherwise inherit a path that goes away with `tmp`.
  // XDG_RUNTIME_DIR needs no such care, as SetUp sets it anew.
  unsetenv("TMPDIR");
}

// A pid of 0 stands for no player. One that holds the lock but has no PID file yet is found with
// `sounding` false.
TEST_F(ControlTest, FindsThePlayerAndWhetherItHasSound) {
  EXPECT_EQ(hostplayer::player_control::find_player(paths_).pid, 0);
  const pid_t starting = stand_in(true);
  hostplayer::player_control::Player p = hostplayer::player_control::find_player(paths_);
  EXPECT_EQ(p.pid, starting);
  EXPECT_FALSE(p.sounding);
  // SIGKILL leaves the child no chance to clean up, so the lock can only go with the process
  // itself.
  kill(starting, SIGKILL);
  EXPECT_TRUE(wait_for(starting, 5s).ended);
  EXPECT_EQ(hostplayer::player_control::find_player(paths_).pid, 0)
      << "a killed player's lock is gone with it";

  const pid_t playing = stand_in();
  p = hostplayer::player_control::find_player(paths_);
  EXPECT_EQ(p.pid, playing);
  EXPECT_TRUE(p.sounding);
  EXPECT_EQ(p.song_folder, "/songs");
}

TEST_F(ControlTest, StopEndsThePlayerAndClearsWhatItLeft) {
  const pid_t pid = stand_in();
  pid_t who = 0;
  EXPECT_EQ(hostplayer::player_control::stop_player(paths_, who),
            hostplayer::player_control::Stop::stopped);
  EXPECT_EQ(who, pid);
  EXPECT_EQ(wait_for(pid, 1s).signal, SIGTERM);
  EXPECT_FALSE(exists(paths_.pid));
  EXPECT_FALSE(exists(paths_.lock));
  EXPECT_EQ(hostplayer::player_control::stop_player(paths_, who),
            hostplayer::player_control::Stop::none);
}

TEST_F(ControlTest, StopKillsAPlayerThatIgnoresSigterm) {
  const pid_t pid = stand_in(false, true);
  pid_t who = 0;
  const auto started = Clock::now();
  EXPECT_EQ(hostplayer::player_control::stop_player(paths_, who),
            hostplayer::player_control::Stop::stopped);
  // Only a lower bound: SIGKILL must not come before the grace period is over.
  EXPECT_GE(Clock::now() - started,
            std::chrono::milliseconds(hostplayer::player_control::STOP_GRACE_MS));
  EXPECT_EQ(wait_for(pid, 1s).signal, SIGKILL);
}

TEST_F(ControlTest, ANewPlayerStopsTheRunningOne) {
  const pid_t first = stand_in();
  // Returns only once the second player is found, by which time its take_lock has dealt with the
  // first.
  const pid_t second = stand_in();
  EXPECT_EQ(wait_for(first, 1s).signal, SIGTERM);
  EXPECT_EQ(hostplayer::player_control::find_player(paths_).pid, second);
}

// `out` and `err` are the beginnings of the expected output, not the whole of it; `status` is the
// exit status.
struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;
  const char* err;
};

class ControlCommandTest : public ControlTest, public ::testing::WithParamInterface<CommandCase> {};

// With no player running.
TEST_P(ControlCommandTest, AnswersWithItsStatus) {
  test_support::RunOptions o;
  o.env = {{"XDG_RUNTIME_DIR", runtime_.path().string()}};
  o.timeout_seconds = 20;
  const test_support::RunResult r = test_support::run_program(SCRTOOL_PATH, GetParam().args, o);
  EXPECT_EQ(r.status, GetParam().status);
  // rfind from position 0 can match only at the start, so this tests for a prefix; an empty prefix
  // matches any output.
  EXPECT_EQ(r.out.rfind(GetParam().out, 0), 0u) << r.out;
  EXPECT_EQ(r.err.rfind(GetParam().err, 0), 0u) << r.err;
}

// Exit status 1 means no player runs, 0 goes with help, and 2 with wrong arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlCommandTest,
    ::testing::Values(
        CommandCase{"stop_none", {"stop"}, 1, "", "scrtool stop: no scrplay is running\n"},
        CommandCase{"status_none", {"status"}, 1, "scrplay is not running\n", ""},
        CommandCase{"stop_help", {"stop", "--help"}, 0, "usage: scrtool stop\n", ""},
        CommandCase{"status_help", {"status", "-h"}, 0, "usage: scrtool status\n", ""},
        CommandCase{"stop_argument",
                    {"stop", "now"},
                    2,
                    "",
                    "scrtool stop: takes no operands, got 1 operand"},
        CommandCase{
            "status_option", {"status", "--all"}, 2, "", "scrtool status: unknown option '--all'"}),
    test_support::CaseName());

}  // namespace
