// The host scrplay as a user runs it, on SDL's disk driver (so the test
// can watch the sound file grow): it hands the terminal back at once and
// plays on in a background process of its own, one per user, which holds
// its control files in the runtime folder, keeps no descriptor it was not
// meant to, and ends promptly and cleanly on its signals or on
// scrtool stop. Each test has its own runtime folder and ends every
// process it started (see background_process.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "rendering/song_render.h"
#include "tests/support/background_process.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;
using namespace std::chrono_literals;
using test_support::read_text;
using test_support::RunOptions;
using test_support::RunResult;

// What the player promises for an ending signal.
constexpr double END_SECONDS = 0.100;

class ScrplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { become_subreaper(); }
  void TearDown() override { end_children(); }

  // How scrplay is run: in the song's folder, on the disk driver, with
  // the test's runtime folder.
  RunOptions scrplay_options() const {
    RunOptions o;
    o.folder = work_.path();
    o.env = {{"SDL_AUDIODRIVER", "disk"},
             {"SDL_DISKAUDIOFILE", sound_},
             {"XDG_RUNTIME_DIR", runtime_.path()},
             {"SCRPLAY_PID_FILE", id_copy_}};
    o.timeout_seconds = 20;
    return o;
  }
  RunResult scrplay(const std::vector<std::string>& args = {}) const {
    return test_support::run_program(SCRPLAY_PATH, args, scrplay_options());
  }
  RunResult scrtool(const std::vector<std::string>& args) const {
    RunOptions o;
    o.env = {{"XDG_RUNTIME_DIR", runtime_.path()}};
    o.timeout_seconds = 20;
    return test_support::run_program(SCRTOOL_PATH, args, o);
  }
  // scrplay left running: standard streams closed or a descriptor passed.
  pid_t spawn_scrplay(const std::vector<int>& closed, int inherit_fd = -1) const {
    Spawn how;
    how.options = scrplay_options();
    how.closed = closed;
    how.inherit_fd = inherit_fd;
    return spawn(SCRPLAY_PATH, how);
  }

  void put_song(const Bytes& image) { write_bytes(work_.file("canon2.scr"), image); }
  std::string pid_file() const { return runtime_.file("scrplay.pid"); }
  std::string lock_file() const { return runtime_.file("scrplay.lock"); }
  // The background player's id, from its PID file (0 if none).
  pid_t player() const {
    long pid = 0;
    std::ifstream(pid_file()) >> pid;
    return pid_t(pid);
  }
  bool no_control_files() const {
    return !exists(pid_file()) && !exists(lock_file()) && !exists(id_copy_);
  }

  // Starts a player and checks that it plays; its id.
  pid_t start_playing() {
    const RunResult r = scrplay();
    EXPECT_EQ(r.status, 0) << r.out;
    const pid_t pid = player();
    EXPECT_GT(pid, 0);
    return pid;
  }

  TempDir work_;
  TempDir capture_;
  TempDir runtime_;
  std::string sound_ = capture_.file("sound.raw");
  std::string id_copy_ = capture_.file("id");
  std::string work_path_ = work_.path().string();
};

// A held A on one voice, looping.
Bytes held_note(int note = 69) {
  return song_image(0, {sine_instrument()},
                    {ev_instrument(0, 0), ev_note(0, uint8_t(note), 60), ev_wait(60), ev_end()});
}

int64_t file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// RMS of the signed 16-bit samples of a raw file, from byte `from` on.
double raw_rms(const std::string& path, int64_t from) {
  const Bytes bytes = read_bytes(path);
  double sum = 0;
  size_t n = 0;
  for (size_t i = size_t(from) & ~size_t{1}; i + 1 < bytes.size(); i += 2, ++n) {
    const double x = int16_t(bytes[i] | bytes[i + 1] << 8);
    sum += x * x;
  }
  return n ? std::sqrt(sum / double(n)) : 0;
}

bool grows(const std::string& path) {
  const int64_t before = file_size(path);
  std::this_thread::sleep_for(300ms);
  return file_size(path) > before;
}

struct LoadFailure {
  const char* name;
  bool make_file;
  std::vector<std::string> args;
};

class ScrplayLoadFailureTest : public ScrplayTest,
                               public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(ScrplayLoadFailureTest, SaysSoEndsWith255AndLeavesNothing) {
  if (GetParam().make_file) put_song({});
  const RunResult r = scrplay(GetParam().args);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Couldn't load song.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(children().empty()) << "a process stayed behind";
  EXPECT_TRUE(no_control_files());
  EXPECT_FALSE(exists(sound_)) << "no sound device was opened";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrplayLoadFailureTest,
    ::testing::Values(LoadFailure{"missing", false, {}}, LoadFailure{"empty", true, {}},
                      LoadFailure{"missing_with_arguments", false, {"canon2.scr", "-x"}}),
    test_support::CaseName());

TEST_F(ScrplayTest, WithoutSoundDeviceSaysSoEndsWith255AndLeavesNothing) {
  put_song(held_note());
  RunOptions o = scrplay_options();
  o.env[0].second = "no-such-driver";
  const RunResult r = test_support::run_program(SCRPLAY_PATH, {}, o);
  EXPECT_EQ(r.status, 255);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
  EXPECT_EQ(r.out.rfind("Couldn't start sound: ", 0), 0u) << r.out;
  EXPECT_TRUE(children().empty()) << "a process stayed behind";
  EXPECT_TRUE(no_control_files());
}

TEST_F(ScrplayTest, AnIdCopyThatCannotBeWrittenStopsTheStart) {
  put_song(held_note());
  id_copy_ = capture_.file("no-such-folder/id");
  const RunResult r = scrplay();
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out,
            "Couldn't start sound: cannot write " + id_copy_ + ": No such file or directory.\n");
  EXPECT_TRUE(children().empty()) << "a process stayed behind";
  EXPECT_TRUE(no_control_files());
}

TEST_F(ScrplayTest, ReturnsAtOnceAndPlaysInTheBackgroundWithItsFiles) {
  put_song(held_note());
  const RunResult r = scrplay({"ignored", "--arguments"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_LT(r.seconds, 5.0) << "hands the terminal back at once";

  const pid_t pid = player();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(read_text(pid_file()), std::to_string(pid) + "\n" + work_path_ + "\n");
  EXPECT_EQ(read_text(id_copy_), std::to_string(pid) + "\n");
  EXPECT_TRUE(exists(lock_file()));
  ASSERT_EQ(kill(pid, 0), 0) << "the background player runs";
  EXPECT_EQ(getsid(pid), pid) << "in a session of its own";
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  for (int fd = 0; fd <= 2; ++fd) {
    EXPECT_EQ(std::filesystem::read_symlink(fds + std::to_string(fd)), "/dev/null");
  }
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), "/");

  EXPECT_TRUE(grows(sound_));
  ASSERT_TRUE(eventually([&] { return file_size(sound_) > 2 * 48000; }, 10s));
  EXPECT_GT(raw_rms(sound_, 48000), 300.0) << "not silent";

  const RunResult status = scrtool({"status"});
  EXPECT_EQ(status.status, 0);
  EXPECT_EQ(status.out, "scrplay is playing (process " + std::to_string(pid) + "), song folder " +
                            work_path_ + "\n");
}

// A song folder's name may hold control characters: status shows them
// escaped, so that the name cannot drive the terminal.
TEST_F(ScrplayTest, StatusShowsControlCharactersOfTheSongFolderEscaped) {
  const std::filesystem::path folder = work_.path() / "a\x1b[2Jb\tc\xc2\x9b";
  std::filesystem::create_directory(folder);
  write_bytes((folder / "canon2.scr").string(), held_note());
  RunOptions o = scrplay_options();
  o.folder = folder;
  ASSERT_EQ(test_support::run_program(SCRPLAY_PATH, {}, o).status, 0);
  const pid_t pid = player();
  ASSERT_GT(pid, 0);
  RunResult status;
  ASSERT_TRUE(eventually(
      [&] { return (status = scrtool({"status"})).out.rfind("scrplay is playing", 0) == 0; }, 10s))
      << status.out;
  EXPECT_EQ(status.out, "scrplay is playing (process " + std::to_string(pid) + "), song folder " +
                            work_path_ + "/a\\x1b[2Jb\\tc\\u009b\n");
}

TEST_F(ScrplayTest, KeepsNoInheritedDescriptor) {
  put_song(held_note());
  // As `scrplay | cat` with a second descriptor on the pipe: the reader
  // sees the end once scrplay has returned, whatever the player holds.
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  const pid_t starter = spawn_scrplay({}, pipe_fds[1]);
  close(pipe_fds[1]);
  EXPECT_EQ(wait_for(starter, 20s).status, 0);
  fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  char byte = 0;
  EXPECT_TRUE(eventually([&] { return read(pipe_fds[0], &byte, 1) == 0; }, 2s))
      << "the background player keeps the pipe open";
  close(pipe_fds[0]);
  EXPECT_GT(player(), 0);
}

struct ClosedStreams {
  const char* name;
  std::vector<int> closed;
};

class ScrplayClosedStreamsTest : public ScrplayTest,
                                 public ::testing::WithParamInterface<ClosedStreams> {};

TEST_P(ScrplayClosedStreamsTest, StillReturnsAndPlays) {
  put_song(held_note());
  const Ending r = wait_for(spawn_scrplay(GetParam().closed), 20s);
  EXPECT_TRUE(r.ended) << "scrplay did not return";
  EXPECT_EQ(r.status, 0);
  EXPECT_GT(player(), 0);
  EXPECT_TRUE(grows(sound_));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrplayClosedStreamsTest,
                         ::testing::Values(ClosedStreams{"input_and_output", {0, 1}},
                                           ClosedStreams{"output_and_error", {1, 2}},
                                           ClosedStreams{"all_three", {0, 1, 2}}),
                         test_support::CaseName());

struct EndingSignal {
  const char* name;
  int signal;
};

class ScrplaySignalTest : public ScrplayTest, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(ScrplaySignalTest, EndsWithin100msByItAndRemovesItsFiles) {
  put_song(held_note());
  const pid_t pid = start_playing();
  ASSERT_TRUE(grows(sound_));
  ASSERT_EQ(kill(pid, GetParam().signal), 0);
  const Ending end = wait_for(pid, 5s);
  ASSERT_TRUE(end.ended);
  EXPECT_LT(end.seconds, END_SECONDS);
  RecordProperty("seconds_to_end", std::to_string(end.seconds));
  EXPECT_EQ(end.signal, GetParam().signal);
  EXPECT_TRUE(no_control_files());
  EXPECT_EQ(file_size(sound_) % 2, 0) << "the sound file ends on a whole sample";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrplaySignalTest,
                         ::testing::Values(EndingSignal{"term", SIGTERM},
                                           EndingSignal{"int", SIGINT}, EndingSignal{"hup", SIGHUP},
                                           EndingSignal{"quit", SIGQUIT}),
                         test_support::CaseName());

TEST_F(ScrplayTest, SecondStartReplacesTheFirst) {
  put_song(held_note(69));
  const pid_t first = start_playing();
  const std::string first_sound = sound_;
  sound_ = capture_.file("second.raw");
  put_song(held_note(76));
  const pid_t second = start_playing();
  EXPECT_NE(second, first);
  const Ending end = wait_for(first, 1s);
  EXPECT_TRUE(end.ended) << "the first player was stopped";
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_EQ(children(), std::vector<pid_t>{second}) << "one player";
  EXPECT_TRUE(grows(sound_));
  EXPECT_FALSE(grows(first_sound));
}

TEST_F(ScrplayTest, LeftoversOfAKilledPlayerNeverBlockNorMisdirect) {
  put_song(held_note());
  // A PID file and lock file left by a killed player, the id now reused
  // by an unrelated process.
  Spawn sleeper;
  sleeper.args = {"30"};
  const pid_t other = spawn("sleep", sleeper);
  std::ofstream(pid_file()) << other << "\n/elsewhere\n";
  std::ofstream(lock_file()).put('\0');

  const RunResult status = scrtool({"status"});
  EXPECT_EQ(status.status, 1);
  EXPECT_EQ(status.out, "scrplay is not running\n");
  const RunResult stop = scrtool({"stop"});
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.err, "scrtool stop: no scrplay is running\n");
  EXPECT_FALSE(exists(pid_file())) << "the leftovers are cleared";

  std::ofstream(pid_file()) << other << "\n/elsewhere\n";
  const pid_t pid = start_playing();
  EXPECT_NE(pid, other);
  EXPECT_EQ(kill(other, 0), 0) << "the unrelated process lives on";
  EXPECT_TRUE(grows(sound_));
}

TEST_F(ScrplayTest, ScrtoolStopEndsItAndLeavesNoFiles) {
  put_song(held_note());
  const pid_t pid = start_playing();
  const RunResult stop = scrtool({"stop"});
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(stop.out + stop.err, "");
  const Ending end = wait_for(pid, 1s);
  EXPECT_TRUE(end.ended);
  EXPECT_TRUE(no_control_files());
  EXPECT_EQ(std::vector<std::string>{}, [&] {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(runtime_.path())) {
      left.push_back(e.path());
    }
    return left;
  }());
  EXPECT_EQ(scrtool({"status"}).status, 1);
}

TEST_F(ScrplayTest, ARelativeIdCopyIsInTheSongFolderAndRemovedThere) {
  put_song(held_note());
  id_copy_ = "id";
  const pid_t pid = start_playing();
  EXPECT_EQ(read_text(work_.file("id")), std::to_string(pid) + "\n");
  EXPECT_EQ(scrtool({"stop"}).status, 0);
  EXPECT_TRUE(wait_for(pid, 1s).ended);
  EXPECT_FALSE(exists(work_.file("id"))) << "the copy stays where it was written";
}

// What SCRPLAY_PID_FILE may name: a new name, or an id copy a player
// killed before it could remove it left (replaced, then removed at the
// end). Anything else is the user's: the start is refused before the
// running player is stopped or a device opened, and the file stays as it
// was.
struct IdCopyState {
  const char* name;
  void (*make)(const std::string& path);
  bool plays;
};
void PrintTo(const IdCopyState& c, std::ostream* os) { *os << c.name; }

void make_notes(const std::string& path) { test_support::write_text(path, "my notes\n"); }
void make_left_copy(const std::string& path) { test_support::write_text(path, "99999\n"); }
void make_id_and_more(const std::string& path) { test_support::write_text(path, "99999\nx\n"); }
void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
void make_folder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }
// A node of the null device; only where the test may make one.
void make_device(const std::string& path) {
  if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "no device nodes";
}
void make_link(const std::string& path) {
  make_left_copy(path + ".target");
  ASSERT_EQ(symlink((path + ".target").c_str(), path.c_str()), 0);
}

// What is at `path`, as far as the test tells files apart.
std::string state_of(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "absent";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "device";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISLNK(st.st_mode)) return "link to " + read_text(path);
  return read_text(path);
}

class ScrplayIdCopyTest : public ScrplayTest, public ::testing::WithParamInterface<IdCopyState> {};

TEST_P(ScrplayIdCopyTest, TakesANewNameOrALeftCopyAndNothingElse) {
  put_song(held_note());
  const pid_t running = start_playing();
  const std::string running_copy = id_copy_;
  id_copy_ = capture_.file("copy");
  GetParam().make(id_copy_);
  if (IsSkipped()) return;
  const std::string before = state_of(id_copy_);
  const RunResult r = scrplay();
  if (GetParam().plays) {
    EXPECT_EQ(r.status, 0) << r.out;
    const pid_t pid = player();
    EXPECT_NE(pid, running);
    EXPECT_EQ(read_text(id_copy_), std::to_string(pid) + "\n");
    EXPECT_FALSE(exists(running_copy)) << "the player stopped removed its own copy";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(wait_for(pid, 5s).ended);
    EXPECT_EQ(state_of(id_copy_), "absent") << "the copy goes with its player";
    return;
  }
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Couldn't start sound: cannot write " + id_copy_ +
                       ": it exists and is not a PID file of scrplay's.\n");
  EXPECT_EQ(state_of(id_copy_), before) << "the user's file is left as it was";
  EXPECT_EQ(player(), running) << "the running player plays on";
  EXPECT_EQ(children(), std::vector<pid_t>{running});
  EXPECT_EQ(read_text(running_copy), std::to_string(running) + "\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ScrplayIdCopyTest, ::testing::Values(
    IdCopyState{"left_by_a_killed_player", make_left_copy,   true},
    IdCopyState{"a_text_file",             make_notes,       false},
    IdCopyState{"an_id_and_more",          make_id_and_more, false},
    IdCopyState{"a_fifo",                  make_fifo,        false},
    IdCopyState{"a_device",                make_device,      false},
    IdCopyState{"a_folder",                make_folder,      false},
    IdCopyState{"a_link_to_an_id",         make_link,        false}),
    test_support::CaseName());
// clang-format on

// Files that have taken the places of the player's files while it plays,
// its id copy renamed over, its runtime folder swapped for a link to
// another folder with files of those names: the ending player removes
// its own files, in its own folder, and nothing else.
TEST_F(ScrplayTest, RemovesOnlyTheFilesItMadeWhereItMadeThem) {
  put_song(held_note());
  TempDir outer;
  const std::string run = outer.file("run");
  const std::string moved = outer.file("run.moved");
  const std::string elsewhere = outer.file("elsewhere");
  ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
  RunOptions o = scrplay_options();
  o.env[2].second = run;
  const RunResult r = test_support::run_program(SCRPLAY_PATH, {}, o);
  ASSERT_EQ(r.status, 0) << r.out;
  long pid = 0;
  std::ifstream(run + "/scrplay.pid") >> pid;
  ASSERT_GT(pid, 0);

  const std::string users = capture_.file("users");
  test_support::write_text(users, "the user's\n");
  ASSERT_EQ(rename(users.c_str(), id_copy_.c_str()), 0);
  ASSERT_EQ(rename(run.c_str(), moved.c_str()), 0);
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  for (const char* name : {"/scrplay.lock", "/scrplay.pid"})
    test_support::write_text(elsewhere + name, "kept\n");
  ASSERT_EQ(symlink(elsewhere.c_str(), run.c_str()), 0);

  ASSERT_EQ(kill(pid_t(pid), SIGTERM), 0);
  EXPECT_TRUE(wait_for(pid_t(pid), 5s).ended);
  EXPECT_EQ(read_text(id_copy_), "the user's\n");
  EXPECT_EQ(read_text(elsewhere + "/scrplay.lock"), "kept\n");
  EXPECT_EQ(read_text(elsewhere + "/scrplay.pid"), "kept\n");
  EXPECT_TRUE(std::filesystem::is_empty(moved)) << "its own files are gone";
}

// Refused before the lock is taken or a device opened.
TEST_F(ScrplayTest, RefusesARuntimeFolderOthersMayUse) {
  put_song(held_note());
  ASSERT_EQ(chmod(runtime_.path().c_str(), 0777), 0);
  const RunResult r = scrplay();
  chmod(runtime_.path().c_str(), 0700);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Couldn't start sound: " + runtime_.path().string() +
                       " is not a private folder of this user: others have access (mode 0777).\n");
  EXPECT_TRUE(children().empty()) << "a process stayed behind";
  EXPECT_TRUE(no_control_files());
  EXPECT_FALSE(exists(sound_));
}

// The lock held as an open file description lock, whose holder's id the
// kernel does not tell: the start says so and signals nobody. It runs
// isolated, since the fault it catches signals every process it may.
TEST_F(ScrplayTest, LeavesALockHolderItCannotTellAlone) {
  const std::vector<std::string> isolated = own_pid_namespace();
  if (isolated.empty()) GTEST_SKIP() << "no process-id namespace can be made here";
  put_song(held_note());
  const int fd = open(lock_file().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  std::vector<std::string> args = isolated;
  args.push_back(SCRPLAY_PATH);
  const RunResult r = test_support::run_program("unshare", args, scrplay_options());
  close(fd);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Couldn't start sound: cannot tell who holds " + lock_file() + ".\n");
  EXPECT_FALSE(exists(sound_));
}

// Rounds of 20 starts let go at one moment: the starts that do not give
// up stop one another in turn. Whenever one says it plays, one player is
// left playing, with its files and nothing else in the runtime folder.
TEST_F(ScrplayTest, SimultaneousStartsLeaveOnePlayer) {
  constexpr int STARTS = 20;
  constexpr int ROUNDS = 3;
  put_song(held_note());
  for (int round = 0; round < ROUNDS; ++round) {
    int gate[2];
    ASSERT_EQ(pipe2(gate, O_CLOEXEC), 0);
    std::vector<pid_t> starters;
    std::vector<std::string> said;
    for (int i = 0; i < STARTS; ++i) {
      Spawn how;
      how.options = scrplay_options();
      how.out_file = capture_.file("out" + std::to_string(i));
      how.gate[0] = gate[0];
      how.gate[1] = gate[1];
      starters.push_back(spawn(SCRPLAY_PATH, how));
      said.push_back(how.out_file);
    }
    close(gate[0]);
    close(gate[1]);
    int playing = 0;
    for (int i = 0; i < STARTS; ++i) {
      const Ending end = wait_for(starters[size_t(i)], 60s);
      ASSERT_TRUE(end.ended) << "a start did not return";
      const std::string out = read_text(said[size_t(i)]);
      if (end.status == 0) {
        ++playing;
        EXPECT_EQ(out, "");
      } else {
        EXPECT_EQ(end.status, 255);
        // Given up, or stopped by a later start before its sound played.
        EXPECT_TRUE(out == "Couldn't start sound: other players keep starting.\n" ||
                    out == "Couldn't start sound: the background player ended.\n")
            << out;
      }
    }
    EXPECT_GE(playing, 1) << "round " << round;
    // Players stopped are gone once the starts that stopped them have
    // returned, but for their last moments in the kernel.
    std::vector<pid_t> players;
    eventually([&] { return (players = living_children()).size() == 1; }, 2s);
    std::string seen;
    for (pid_t p : players) {
      seen += " " + read_text("/proc/" + std::to_string(p) + "/stat").substr(0, 40);
    }
    ASSERT_EQ(players.size(), 1u) << "round " << round << ": " << playing
                                  << " said they play; running:" << seen;
    EXPECT_EQ(player(), players[0]);
    EXPECT_EQ(read_text(id_copy_), std::to_string(players[0]) + "\n");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(runtime_.path())) {
      left.push_back(e.path().filename());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"scrplay.lock", "scrplay.pid"})) << "round " << round;
  }
  EXPECT_TRUE(grows(sound_));
  EXPECT_EQ(scrtool({"stop"}).status, 0);
  EXPECT_TRUE(eventually([&] { return living_children().empty(); }, 2s));
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path()));
}

// A device that never opens: SDL's disk driver writing to a FIFO that
// nobody reads.
class ScrplayStuckDeviceTest : public ScrplayTest {
 protected:
  void SetUp() override {
    sound_ = capture_.file("fifo");
    ASSERT_EQ(mkfifo(sound_.c_str(), 0600), 0);
    put_song(held_note());
  }
};

TEST_F(ScrplayStuckDeviceTest, EndsOnASignalWhileOpening) {
  Spawn how;
  how.options = scrplay_options();
  how.out_file = capture_.file("out");
  const pid_t starter = spawn(SCRPLAY_PATH, how);
  pid_t opening = 0;
  ASSERT_TRUE(eventually(
      [&] {
        const RunResult s = scrtool({"status"});
        return std::sscanf(s.out.c_str(), "scrplay is starting (process %d)", &opening) == 1;
      },
      10s));
  ASSERT_EQ(kill(opening, SIGTERM), 0);
  const Ending end = wait_for(opening, 5s);
  EXPECT_TRUE(end.ended);
  EXPECT_LT(end.seconds, END_SECONDS);
  EXPECT_EQ(wait_for(starter, 5s).status, 255);
  const std::string said = read_text(how.out_file);
  EXPECT_EQ(said.rfind("Couldn't start sound: ", 0), 0u) << said;
  EXPECT_TRUE(no_control_files());
}

TEST_F(ScrplayStuckDeviceTest, GivesUpAfterTenSeconds) {
  RunOptions o = scrplay_options();
  o.timeout_seconds = 30;
  const RunResult r = test_support::run_program(SCRPLAY_PATH, {}, o);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Couldn't start sound: the sound device did not open within 10 seconds.\n");
  EXPECT_GT(r.seconds, 9.5);
  EXPECT_LT(r.seconds, 15.0);
  EXPECT_TRUE(children().empty());
  EXPECT_TRUE(no_control_files());
}

std::vector<int16_t> raw_samples(const std::string& path) {
  const Bytes bytes = read_bytes(path);
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return out;
}

TEST_F(ScrplayTest, PlaysWhatRenderWrites) {
  // A melody of uneven notes, so that the two recordings line up only at
  // one offset.
  const Bytes song =
      song_image(0, {sine_instrument()},
                 {ev_instrument(0, 0), ev_instrument(1, 0), ev_note(0, 60, 2), ev_wait(1),
                  ev_note(1, 67, 3), ev_wait(2), ev_note(0, 64, 1), ev_wait(3), ev_note(1, 71, 2),
                  ev_wait(1), ev_note(0, 72, 4), ev_wait(5), ev_end()});
  put_song(song);
  const pid_t pid = start_playing();
  ASSERT_TRUE(eventually([&] { return file_size(sound_) >= 4 * 48000 * 2; }, 20s));
  kill(pid, SIGTERM);
  EXPECT_TRUE(wait_for(pid, 5s).ended);

  rendering::RenderSettings settings;
  settings.input_path = work_.file("canon2.scr");
  settings.out_path = capture_.file("render.wav");
  settings.seconds = 6;
  settings.rate = 48000;
  ASSERT_TRUE(rendering::render_song(settings).ok);
  SF_INFO info{};
  SNDFILE* f = sf_open(settings.out_path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<int16_t> rendered(size_t(info.frames));
  sf_read_short(f, rendered.data(), info.frames);
  sf_close(f);
  const std::vector<int16_t> played = raw_samples(sound_);

  // The device may put its own latency (silence) in front; past that the
  // real-time sound is the rendered sound, but for the rate converter's
  // rounding at different block sizes.
  const size_t span = 3 * 48000;
  size_t best_lag = 0;
  uint64_t best = UINT64_MAX;
  for (size_t lag = 0; lag <= 8192 && lag + span < played.size(); ++lag) {
    uint64_t diff = 0;
    for (size_t i = 0; i < span && diff < best; i += 7) {
      diff += uint64_t(std::abs(played[i + lag] - rendered[i]));
    }
    if (diff < best) {
      best = diff;
      best_lag = lag;
    }
  }
  int worst = 0;
  for (size_t i = 0; i < span; ++i) {
    worst = std::max(worst, std::abs(played[i + best_lag] - rendered[i]));
  }
  EXPECT_LE(worst, 8) << "at a device lead of " << best_lag << " samples";
  EXPECT_GT(raw_rms(sound_, 0), 300.0);
}

}  // namespace
