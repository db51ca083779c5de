// rolconv against files that are not what they seem: FIFOs, devices and
// directories in the place of the score, bank or song file, the bank named
// as the output, a sparse score of more than 4 GiB, a file-size limit, and
// instrument names that hold control bytes. Each case runs the built
// program in a fresh folder and must end within seconds: a program that
// blocks is killed by its id and the case fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "converter_core.h"
#include "fixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Outcome {
  int status = -1;  // -1: killed, or ended by a signal
  std::string printed;
};

// Runs argv in dir with standard output on a pipe (a file-size limit does
// not apply to it); kills it by its id after ten seconds.
Outcome run_in(const fs::path& dir, const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Outcome run;
  if (spawned != 0) {
    close(out[0]);
    ADD_FAILURE() << "cannot start " << args[0];
    return run;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  pollfd p{out[0], POLLIN, 0};
  char buffer[4096];
  for (;;) {
    if (poll(&p, 1, 50) > 0) {
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      run.printed.append(buffer, static_cast<size_t>(n));
    }
    if (Clock::now() > deadline) {
      ADD_FAILURE() << args[0] << " did not end within 10 s";
      kill(pid, SIGKILL);
      break;
    }
  }
  close(out[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  return run;
}

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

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
    {"OutputIsTheBankByAnotherPath", args_to("score.rol", "./bank.bnk", "bank.bnk"), score,
     nullptr, "Can't open output file.\n", 255, "bank.bnk", bank},
    {"OutputIsAHardLinkToTheBank", args_to("score.rol", "link.scr", "bank.bnk"), score, link_bank,
     "Can't open output file.\n", 255, "bank.bnk", bank},
    {"OutputIsASymlinkToTheBank", args_to("score.rol", "sym.scr", "bank.bnk"), score,
     symlink_bank, "Can't open output file.\n", 255, "bank.bnk", bank},
    {"ControlBytesOfANamePrintAsQuestionMarks", args_to("score.rol", "old.scr", "bank.bnk"),
     score_using("\x1b[2J\n\x7f\xe9"), nullptr,
     "Searching for ?[2J??\xe9...\nInstrument: ?[2J??\xe9 not found in bank file.\n", 255,
     "old.scr", Bytes{0x00, 0x01}},
};

class RolconvFiles : public testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rolconv_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (fifo_reader >= 0) close(fifo_reader);
    fifo_reader = -1;
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_P(RolconvFiles, RefusesWithoutBlockingOrHarm) {
  const FileCase& t = GetParam();
  write_file(dir_ / "score.rol", t.score);
  write_file(dir_ / "bank.bnk", bank);
  write_file(dir_ / "old.scr", old_content);
  if (t.prepare) t.prepare(dir_);
  std::vector<std::string> argv{ROLCONV_PATH};
  argv.insert(argv.end(), t.args.begin(), t.args.end());

  Outcome run = run_in(dir_, argv);
  EXPECT_EQ(run.printed, t.printed);
  EXPECT_EQ(run.status, t.status);
  EXPECT_EQ(read_file(dir_ / t.check), t.content);
}

INSTANTIATE_TEST_SUITE_P(Cases, RolconvFiles, testing::ValuesIn(file_cases),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return std::string(info.param.name);
                         });

// Under `ulimit -f 1` (512 bytes) the write that passes the limit fails and
// is reported; the file keeps what fitted.
TEST(RolconvFileSizeLimit, WriteBeyondTheLimitIsAnError) {
  std::string pattern = (fs::temp_directory_path() / "rolconv_limit_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  write_file(dir / "score.rol", long_score);
  write_file(dir / "bank.bnk", bank);
  Bytes whole = convert_in_memory(long_score.data(), long_score.size(), bank.data(), bank.size()).song;
  ASSERT_GT(whole.size(), 512u);

  Outcome run = run_in(dir, {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"", ROLCONV_PATH,
                         "score.rol", "new.scr", "bank.bnk"});
  EXPECT_EQ(run.printed, searching + "Error writing output file.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(read_file(dir / "new.scr"), Bytes(whole.begin(), whole.begin() + 512));
  fs::remove_all(dir);
}

}  // namespace
