// The background player's control files, with stand-in players: a
// program of the player's name that takes the lock and writes the PID file
// as scrplay does (stand_in_player.cpp). Where the files go and which
// folders are refused, what find_player sees, how stop_player and a new
// player's take_lock end a running one, that a holder not proven to be a
// player is never signalled, that control files of the wrong type are
// refused at once, and scrtool stop and status on the command line.
#include "hostplayer/player_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/background_process.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/test_songs.h"

// Every kill() of this program comes here. One aimed at a process group or
// at every process (an id of 0 or less) is counted and not sent, so that a
// fault can never reach beyond the test.
std::atomic<int> broadcast_kills{0};

extern "C" int kill(pid_t pid, int sig) {
  if (pid <= 0) {
    ++broadcast_kills;
    errno = EPERM;
    return -1;
  }
  return int(syscall(SYS_kill, pid, sig));
}

namespace {

using namespace audio_test;
using namespace std::chrono_literals;
namespace control = hostplayer::player_control;

// A stand-in player: takes the lock (stopping any running one), writes the
// PID file unless `starting`, and waits for its end. With `stubborn` it
// ignores SIGTERM. Returns once it holds the lock (and has written).
pid_t start_stand_in(const control::Paths& paths, bool starting = false, bool stubborn = false) {
  Spawn how;
  if (starting) how.args.push_back("starting");
  if (stubborn) how.args.push_back("stubborn");
  const pid_t pid = spawn(PLAYER_STAND_IN_PATH, how);
  EXPECT_TRUE(eventually(
      [&] {
        const control::Player p = control::find_player(paths);
        return p.pid == pid && (starting || p.sounding);
      },
      5s));
  return pid;
}

class ControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { become_subreaper(); }
  void SetUp() override {
    broadcast_kills = 0;
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    std::string error;
    ASSERT_TRUE(control::control_paths(paths_, error)) << error;
  }
  void TearDown() override {
    end_children();
    EXPECT_EQ(broadcast_kills, 0) << "a signal was aimed at a group or at every process";
  }

  pid_t stand_in(bool starting = false, bool stubborn = false) const {
    return start_stand_in(paths_, starting, stubborn);
  }

  // A holder of the lock that is not a player: an open file description
  // lock of the test's own (its holder's id shows as -1), or a POSIX lock
  // of a child process that is not the player's program.
  int take_description_lock() const {
    const int fd = open(paths_.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
    return fd;
  }
  pid_t child_holding_lock() const {
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(paths_.lock.c_str(), O_RDWR | O_CREAT, 0600);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      if (fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
      for (;;) pause();
    }
    EXPECT_TRUE(eventually(
        [&] { return control::find_player(paths_).holder == control::Holder::unknown; }, 5s));
    return pid;
  }

  std::string cannot_tell() const { return "cannot tell who holds " + paths_.lock; }

  TempDir runtime_;
  control::Paths paths_;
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
  control::Paths paths;
  std::string error;
  ASSERT_TRUE(control::control_paths(paths, error)) << error;
  EXPECT_EQ(paths.folder, tmp.file("scrplay-" + std::to_string(getuid())));
  struct stat st {};
  ASSERT_EQ(stat(paths.folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // One that others may enter is refused.
  chmod(paths.folder.c_str(), 0755);
  EXPECT_FALSE(control::control_paths(paths, error));
  EXPECT_EQ(error, paths.folder +
                       " is not a private folder of this user: others have access "
                       "(mode 0755)");
  unsetenv("TMPDIR");
}

struct FolderCase {
  const char* name;
  void (*make)(const std::string& folder);  // turns the private folder into this
  const char* why;                          // after "is not a private folder of this user: "
};

class RuntimeFolderTest : public ControlTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(RuntimeFolderTest, IsRefusedUnlessPrivate) {
  const std::string folder = runtime_.file("runtime");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  GetParam().make(folder);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  control::Paths paths;
  std::string error;
  EXPECT_FALSE(control::control_paths(paths, error));
  EXPECT_EQ(error, folder + " is not a private folder of this user: " + GetParam().why);

  test_support::RunOptions o;
  o.env = {{"XDG_RUNTIME_DIR", folder}};
  o.timeout_seconds = 20;
  const test_support::RunResult r = test_support::run_program(SCRTOOL_PATH, {"status"}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "scrtool status: " + error + "\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeFolderTest, ::testing::Values(
    FolderCase{"open_to_all", [](const std::string& f) { chmod(f.c_str(), 0777); },
               "others have access (mode 0777)"},
    FolderCase{"readable_by_others", [](const std::string& f) { chmod(f.c_str(), 0705); },
               "others have access (mode 0705)"},
    FolderCase{"symbolic_link", [](const std::string& f) {
                 rename(f.c_str(), (f + ".real").c_str());
                 symlink((f + ".real").c_str(), f.c_str());
               },
               "it is a symbolic link"}),
    test_support::CaseName());
// clang-format on

TEST_F(ControlTest, FindsThePlayerAndWhetherItHasSound) {
  EXPECT_EQ(control::find_player(paths_).holder, control::Holder::none);
  const pid_t starting = stand_in(true);
  control::Player p = control::find_player(paths_);
  EXPECT_EQ(p.holder, control::Holder::player);
  EXPECT_EQ(p.pid, starting);
  EXPECT_FALSE(p.sounding);
  kill(starting, SIGKILL);
  EXPECT_TRUE(wait_for(starting, 5s).ended);
  EXPECT_EQ(control::find_player(paths_).holder, control::Holder::none)
      << "a killed player's lock is gone with it";

  const pid_t playing = stand_in();
  p = control::find_player(paths_);
  EXPECT_EQ(p.pid, playing);
  EXPECT_TRUE(p.sounding);
  EXPECT_EQ(p.song_folder, "/songs");
}

TEST_F(ControlTest, StopEndsThePlayerAndClearsWhatItLeft) {
  const pid_t pid = stand_in();
  // The new PID file of a player killed while writing it.
  const std::string unrenamed = paths_.pid + ".new" + std::to_string(pid + 1);
  test_support::write_text(unrenamed, "1\n");
  pid_t who = 0;
  std::string error;
  EXPECT_EQ(control::stop_player(paths_, who, error), control::Stop::stopped);
  EXPECT_EQ(who, pid);
  EXPECT_EQ(wait_for(pid, 1s).signal, SIGTERM);
  EXPECT_FALSE(exists(paths_.pid));
  EXPECT_FALSE(exists(paths_.lock));
  EXPECT_FALSE(exists(unrenamed));
  EXPECT_EQ(control::stop_player(paths_, who, error), control::Stop::none);
}

TEST_F(ControlTest, StopKillsAPlayerThatIgnoresSigterm) {
  const pid_t pid = stand_in(false, true);
  pid_t who = 0;
  std::string error;
  const auto started = Clock::now();
  EXPECT_EQ(control::stop_player(paths_, who, error), control::Stop::stopped);
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(control::STOP_GRACE_MS));
  EXPECT_EQ(wait_for(pid, 1s).signal, SIGKILL);
}

TEST_F(ControlTest, ANewPlayerStopsTheRunningOneAndClearsWhatWasLeft) {
  const pid_t first = stand_in();
  test_support::write_text(paths_.pid + ".new1", "1\n");
  const pid_t second = stand_in();
  EXPECT_EQ(wait_for(first, 1s).signal, SIGTERM);
  EXPECT_EQ(control::find_player(paths_).pid, second);
  EXPECT_FALSE(exists(paths_.pid + ".new1"));
}

// The start that gives up after rounds of stopping players that other
// starts put in place each time: the last of them plays on. Each time the
// starting process has stopped a player, the hook starts the next one and
// waits until it holds the lock.
control::Paths racing_paths;

void another_start_comes_first() { start_stand_in(racing_paths); }

TEST_F(ControlTest, AStartThatGivesUpLeavesTheLastWinnerPlaying) {
  stand_in();
  std::string found;
  ASSERT_TRUE(control::control_paths(racing_paths, found)) << found;
  const pid_t starter = fork();
  if (starter == 0) {
    control::set_retry_hook(another_start_comes_first);
    std::string error;
    const int fd = control::take_lock(paths_, error);
    _exit(fd < 0 && error == "other players keep starting" && broadcast_kills == 0 ? 0 : 1);
  }
  const Ending end = wait_for(starter, 60s);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 0) << "the start gave up, and for that reason";
  const control::Player p = control::find_player(paths_);
  EXPECT_EQ(p.holder, control::Holder::player) << "the last winner was stopped";
  EXPECT_TRUE(p.sounding);
  EXPECT_EQ(kill(p.pid, 0), 0);
}

struct HolderCase {
  const char* name;
  bool description_lock;  // else a child's POSIX lock
};

class UnprovenHolderTest : public ControlTest, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(UnprovenHolderTest, IsNeverSignalledAndSaidSo) {
  int fd = -1;
  pid_t holder = 0;
  if (GetParam().description_lock) {
    fd = take_description_lock();
  } else {
    holder = child_holding_lock();
  }
  const control::Player p = control::find_player(paths_);
  EXPECT_EQ(p.holder, control::Holder::unknown);
  EXPECT_EQ(p.error, cannot_tell());
  pid_t who = 0;
  std::string error;
  EXPECT_EQ(control::stop_player(paths_, who, error), control::Stop::unknown);
  EXPECT_EQ(error, cannot_tell());
  error.clear();
  EXPECT_LT(control::take_lock(paths_, error), 0);
  EXPECT_EQ(error, cannot_tell());
  if (holder) {
    EXPECT_FALSE(wait_for(holder, 100ms).ended) << "the holder was signalled";
  }
  EXPECT_TRUE(exists(paths_.lock));
  if (fd >= 0) close(fd);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnprovenHolderTest,
                         ::testing::Values(HolderCase{"description_lock", true},
                                           HolderCase{"other_program", false}),
                         test_support::CaseName());

struct FileCase {
  const char* name;
  bool pid_file;  // else the lock
  void (*make)(const std::string& path);
  const char* said;  // @ stands for the path
  bool cleared;      // removed by a stop (a folder is left as it is)
};

class ControlFileTypeTest : public ControlTest, public ::testing::WithParamInterface<FileCase> {};

void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
void make_folder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }
void make_link(const std::string& path) {
  test_support::write_text(path + ".elsewhere", "");
  ASSERT_EQ(symlink((path + ".elsewhere").c_str(), path.c_str()), 0);
}

// A player holds the lock when the PID file is the one of the wrong type:
// it can still be stopped.
TEST_P(ControlFileTypeTest, IsRefusedAtOnce) {
  const FileCase& t = GetParam();
  const pid_t player = t.pid_file ? stand_in() : 0;
  const std::string path = t.pid_file ? paths_.pid : paths_.lock;
  unlink(path.c_str());
  t.make(path);
  std::string said = t.said;
  said.replace(said.find('@'), 1, path);

  const auto started = Clock::now();
  const control::Player p = control::find_player(paths_);
  EXPECT_EQ(p.holder, control::Holder::unusable);
  EXPECT_EQ(p.error, said);
  if (!t.pid_file) {
    pid_t who = 0;
    std::string error;
    EXPECT_EQ(control::stop_player(paths_, who, error), control::Stop::unusable);
    EXPECT_EQ(error, said);
    EXPECT_LT(control::take_lock(paths_, error), 0);
    EXPECT_EQ(error, said);
  }
  EXPECT_LT(Clock::now() - started, 1s);

  test_support::RunOptions o;
  o.env = {{"XDG_RUNTIME_DIR", runtime_.path().string()}};
  o.timeout_seconds = 10;
  const test_support::RunResult status = test_support::run_program(SCRTOOL_PATH, {"status"}, o);
  EXPECT_FALSE(status.timed_out);
  EXPECT_EQ(status.status, 2);
  EXPECT_EQ(status.err, "scrtool status: " + said + "\n");
  const test_support::RunResult stop = test_support::run_program(SCRTOOL_PATH, {"stop"}, o);
  if (player) {
    EXPECT_EQ(stop.status, 0) << stop.err;
    EXPECT_EQ(wait_for(player, 1s).signal, SIGTERM);
  } else {
    EXPECT_EQ(stop.status, 2);
    EXPECT_EQ(stop.err, "scrtool stop: " + said + "\n");
  }
  EXPECT_EQ(exists(path), !t.cleared);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ControlFileTypeTest, ::testing::Values(
    FileCase{"lock_fifo",   false, make_fifo,   "@ is not a regular file",       false},
    FileCase{"lock_folder", false, make_folder, "cannot open @: Is a directory", false},
    FileCase{"lock_link",   false, make_link,   "@ is not a regular file",       false},
    FileCase{"pid_fifo",    true,  make_fifo,   "@ is not a regular file",       true},
    FileCase{"pid_folder",  true,  make_folder, "cannot open @: Is a directory", false},
    FileCase{"pid_link",    true,  make_link,   "@ is not a regular file",       true}),
    test_support::CaseName());
// clang-format on

struct LeftOver {
  const char* name;
  void (*make)(const std::string& path);
};

class NewPidFileTest : public ControlTest, public ::testing::WithParamInterface<LeftOver> {};

// Whatever an earlier process of this id left at the new file's name, the
// PID file is written whole, without opening what is there; in a child,
// so that a write that blocks fails the test instead of hanging it.
TEST_P(NewPidFileTest, IsWrittenPastWhatIsLeftThere) {
  const pid_t writer = fork();
  if (writer == 0) {
    GetParam().make(control::temporary_path(paths_.pid));
    std::string error;
    _exit(control::write_pid_file(paths_, getpid(), "/songs", error) ? 0 : 1);
  }
  const Ending end = wait_for(writer, 5s);
  ASSERT_TRUE(end.ended) << "writing the PID file blocked";
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(test_support::read_text(paths_.pid), std::to_string(writer) + "\n/songs\n");
  const std::string unrenamed = paths_.pid + ".new" + std::to_string(writer);
  EXPECT_FALSE(exists(unrenamed));
  EXPECT_EQ(test_support::read_text(unrenamed + ".elsewhere"), "") << "written through a link";
}

void make_file(const std::string& path) { test_support::write_text(path, "9\n"); }

INSTANTIATE_TEST_SUITE_P(Cases, NewPidFileTest,
                         ::testing::Values(LeftOver{"fifo", make_fifo}, LeftOver{"link", make_link},
                                           LeftOver{"file", make_file}),
                         test_support::CaseName());

struct PidFileCase {
  const char* name;
  std::string text;
  control::PidFile read;
  const char* folder;
};

class PidFileTest : public ControlTest, public ::testing::WithParamInterface<PidFileCase> {};

// What a PID file says of the player 123: only exactly what the player
// writes names it.
TEST_P(PidFileTest, NamesThePlayerOnlyAsItWritesIt) {
  test_support::write_text(paths_.pid, GetParam().text);
  std::string folder = "left over";
  std::string error;
  EXPECT_EQ(control::read_pid_file(paths_, 123, folder, error), GetParam().read);
  EXPECT_EQ(folder, GetParam().folder);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PidFileTest, ::testing::Values(
    PidFileCase{"as_written",          "123\n/songs\n",        control::PidFile::names, "/songs"},
    PidFileCase{"newline_in_folder",   "123\n/a\nb\n",         control::PidFile::names, "/a\nb"},
    PidFileCase{"another_id",          "124\n/songs\n",        control::PidFile::other, ""},
    PidFileCase{"id_with_a_zero",      "0123\n/songs\n",       control::PidFile::other, ""},
    PidFileCase{"id_only",             "123\n",                control::PidFile::other, ""},
    PidFileCase{"no_folder",           "123\n\n",              control::PidFile::other, ""},
    PidFileCase{"unfinished",          "123\n/songs",          control::PidFile::other, ""},
    PidFileCase{"zero_byte",           std::string("123\n/a\0b\n", 9), control::PidFile::other, ""},
    PidFileCase{"longer_than_written", "123\n/" + std::string(control::PID_FILE_LIMIT, 'a') + "\n",
                control::PidFile::other, ""}),
    test_support::CaseName());
// clang-format on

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
  EXPECT_EQ(r.out.rfind(GetParam().out, 0), 0u) << r.out;
  EXPECT_EQ(r.err.rfind(GetParam().err, 0), 0u) << r.err;
}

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

// The lock taken as an open file description lock, which any process of the
// user may take on the file: the commands say so and signal nobody. They
// run isolated, since the fault they catch signals every process the
// caller may signal.
TEST_F(ControlTest, CommandsLeaveAnUnprovenHolderAlone) {
  const std::vector<std::string> prefix = own_pid_namespace();
  if (prefix.empty()) GTEST_SKIP() << "no process-id namespace can be made here";
  const int fd = take_description_lock();
  test_support::RunOptions o;
  o.env = {{"XDG_RUNTIME_DIR", runtime_.path().string()}};
  o.timeout_seconds = 20;
  for (const char* command : {"stop", "status"}) {
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {SCRTOOL_PATH, command});
    const test_support::RunResult r = test_support::run_program("unshare", args, o);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.out, "") << command;
    EXPECT_EQ(r.err, std::string("scrtool ") + command + ": " + cannot_tell() + "\n");
  }
  close(fd);
}

}  // namespace
