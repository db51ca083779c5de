// The rolconv program itself: its command line, what it prints, its exit
// status and what it leaves in the output file. Each case runs the built
// binary in a fresh temporary folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "case_name.h"
#include "fixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string rolconv = ROLCONV_PATH;

struct RunResult {
  int status;
  std::string printed;
  std::string errors;  // standard error, which rolconv never uses
};

std::string take_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  fs::remove(path);
  return text;
}

// Runs rolconv with the arguments in folder dir; argv[0] is its path.
RunResult run_rolconv(const fs::path& dir, const std::vector<std::string>& args) {
  const fs::path printed = dir.parent_path() / (dir.filename().string() + ".stdout");
  const fs::path errors = dir.parent_path() / (dir.filename().string() + ".stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv{const_cast<char*>(rolconv.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, rolconv.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << "cannot start " << rolconv;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return RunResult{WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, take_file(printed), take_file(errors)};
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

Bytes padded(Bytes bytes, size_t size) {
  bytes.resize(size, 0xEE);
  return bytes;
}

Bytes score_using(std::initializer_list<const char*> names) {
  rolwriter::Score s = worked_example_score();
  s.voices[0].instruments.clear();
  for (const char* name : names) s.voices[0].instruments.push_back({0, name});
  return bytes_of(s);
}

const Bytes old_content{'O', 'L', 'D', '\n'};
const std::string usage =
    "Look, here's how it goes:\n  " + rolconv + " <input file> <output_file> <bank_file>\n";

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  std::optional<Bytes> score;   // score.rol; nullopt: no such file
  bool with_bank;               // bank.bnk from the test bank
  std::string printed;
  int status;
  std::string output;           // the file to check after the run
  std::optional<Bytes> content;  // its expected content; nullopt: absent
};

const Bytes rests_only = [] {
  rolwriter::Score s;
  s.voices[0].notes = {{0, 4}};
  return bytes_of(s);
}();

Bytes partial_with_piano() {
  auto r = test_record(0);
  return concat({{0x00, 0x02}, Bytes(r.begin(), r.end())});
}

const std::vector<std::string> normal_args{"score.rol", "old.scr", "bank.bnk"};

const CliCase cli_cases[] = {
    {"NoArguments", {}, bytes_of(worked_example_score()), true, usage, 255, "old.scr", old_content},
    {"TwoArguments", {"score.rol", "new.scr"}, bytes_of(worked_example_score()), true, usage, 255, "new.scr", {}},
    {"FourArguments", {"score.rol", "new.scr", "bank.bnk", "x"}, bytes_of(worked_example_score()), true, usage, 255,
     "new.scr", {}},
    {"Converts", normal_args, bytes_of(worked_example_score()), true, "Searching for PIANO...\nOkey dokey.\n", 0,
     "old.scr", worked_example_song()},
    {"CreatesTheOutput", {"score.rol", "new.scr", "bank.bnk"}, bytes_of(worked_example_score()), true,
     "Searching for PIANO...\nOkey dokey.\n", 0, "new.scr", worked_example_song()},
    {"MissingScore", normal_args, {}, true, "Can't open .rol file.\n", 255, "old.scr", old_content},
    {"EmptyScore", normal_args, Bytes{}, true, "Not enough memory. (or .rol file too big)\n", 255, "old.scr",
     old_content},
    {"Score65535BytesLoads", normal_args, padded(bytes_of(worked_example_score()), 65535), true,
     "Searching for PIANO...\nOkey dokey.\n", 0, "old.scr", worked_example_song()},
    {"Score65536BytesIsTooBig", normal_args, padded(bytes_of(worked_example_score()), 65536), true,
     "Not enough memory. (or .rol file too big)\n", 255, "old.scr", old_content},
    {"Score65537BytesIsAReadError", normal_args, padded(bytes_of(worked_example_score()), 65537), true,
     "Error reading .rol\n", 255, "old.scr", old_content},
    {"TruncatedScoreLeavesTheOutputAlone", normal_args, padded(bytes_of(worked_example_score()), 950), true,
     "Error reading .rol\n", 255, "old.scr", old_content},
    {"OutputNamedAsTheInputReplacesIt", {"score.rol", "score.rol", "bank.bnk"}, bytes_of(worked_example_score()),
     true, "Searching for PIANO...\nOkey dokey.\n", 0, "score.rol", worked_example_song()},
    {"OutputCannotBeOpened", {"score.rol", "no/such/folder.scr", "bank.bnk"}, bytes_of(worked_example_score()), true,
     "Can't open output file.\n", 255, "old.scr", old_content},
    {"MissingBankWithInstruments", normal_args, bytes_of(worked_example_score()), false,
     "Searching for PIANO...\nCan't find bank file.\n", 255, "old.scr", Bytes{0x00, 0x01}},
    {"MissingBankWithoutInstruments", normal_args, rests_only, false, "Okey dokey.\n", 0, "old.scr",
     Bytes{0x00, 0x00, 0x04}},
    {"MissingInstrument", normal_args, score_using({"PIANO", "VIOLIN"}), true,
     "Searching for PIANO...\nSearching for VIOLIN...\nInstrument: VIOLIN not found in bank file.\n", 255, "old.scr",
     partial_with_piano()},
    {"FailingWrite", {"score.rol", "/dev/full", "bank.bnk"}, bytes_of(worked_example_score()), true,
     "Searching for PIANO...\nError writing output file.\n", 255, "old.scr", old_content},
};

class Rolconv : public testing::TestWithParam<CliCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rolconv_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_P(Rolconv, PrintsExitsAndWritesAsExpected) {
  const CliCase& t = GetParam();
  if (t.score) write_file(dir_ / "score.rol", *t.score);
  if (t.with_bank) write_file(dir_ / "bank.bnk", test_bank_bytes());
  write_file(dir_ / "old.scr", old_content);
  const std::vector<std::string> before = listing();

  RunResult run = run_rolconv(dir_, t.args);
  EXPECT_EQ(run.printed, t.printed);
  EXPECT_EQ(run.status, t.status);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(read_file(dir_ / t.output), t.content);
  if (t.status != 0 && t.output == "old.scr" && t.content == old_content) {
    EXPECT_EQ(listing(), before) << "a failed run created a file";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Rolconv, testing::ValuesIn(cli_cases), test_support::CaseName());

}  // namespace
