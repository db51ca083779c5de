// ROLCONV.COM in DOSBox against the host's rolconv: every case of the
// table lays out the same files in a folder of its own for each, runs the
// host program there and ROLCONV in DOSBox (all cases in one session, from
// a batch file), and compares what each printed (DOS ends its lines with
// CR LF), its exit status and every file of the folder afterwards: the
// song's bytes, an output never created, an old file kept, a bank never
// emptied. The last cases run with little DOS memory left, where the host
// has nothing to compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/converter/fixtures.h"
#include "tests/dos/dos_programs.h"
#include "tests/dos/dosbox_session.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"

#if defined(SCR_ROLCONV) && defined(SCR_EXAMPLES_DIR)
namespace {

namespace fs = std::filesystem;

// A folder's files by upper-case name (DOS creates its files in upper
// case), with their bytes.
using FolderFiles = std::map<std::string, Bytes>;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

FolderFiles files_in(const fs::path& folder) {
  FolderFiles files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[upper(entry.path().filename().string())] = test_support::read_bytes(entry.path());
    }
  }
  return files;
}

void put(const fs::path& file, const Bytes& bytes) { ASSERT_TRUE(write_bytes(file, bytes)); }

void example(const fs::path& folder, const char* name) {
  fs::copy_file(fs::path(SCR_EXAMPLES_DIR) / name, folder / name);
}

void examples(const fs::path& folder) {
  example(folder, "canon.rol");
  example(folder, "example.bnk");
}

// A score of nearly 64 KB padded to `size` bytes (the walk stops before the
// padding): 11 voices of 1,300 notes and rests each, every 32nd bringing
// one of the test bank's instruments, in rhythm mode, so that every part
// of the segment is read; its song is longer than 64 KB.
Bytes long_score(size_t size) {
  rolwriter::Score s;
  s.mode = 0;
  const char* const names[] = {"PIANO", "FLUTE", "BASS", "ORGAN"};
  for (int v = 0; v < 11; ++v) {
    int16_t tick = 0;
    for (int i = 0; i < 1300; ++i) {
      if (i % 32 == 0) s.voices[v].instruments.push_back({tick, names[(i / 32 + v) % 4]});
      const int16_t duration = static_cast<int16_t>(1 + (i + v) % 3);
      s.voices[v].notes.push_back(
          {static_cast<int16_t>(i % 7 == 6 ? 0 : 40 + (i + v) % 37), duration});
      tick = static_cast<int16_t>(tick + duration);
    }
  }
  Bytes score = bytes_of(s);
  EXPECT_LE(score.size(), size_t{65535});
  score.resize(size, 0);
  return score;
}

Bytes score_using(std::vector<std::string> names) {
  rolwriter::Score s = worked_example_score();
  s.voices[0].instruments.clear();
  for (size_t i = 0; i < names.size(); ++i) {
    s.voices[0].instruments.push_back({static_cast<int16_t>(i), names[i]});
  }
  return bytes_of(s);
}

Bytes distinct_names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(std::string(1, 'N').append(std::to_string(i)));
  return score_using(names);
}

const Bytes old_song = {'O', 'L', 'D', '\r', '\n'};

struct ConvertCase {
  const char* name;
  const char* folder;  // 8.3, on drive C:
  std::vector<std::string> dos_args;
  std::vector<std::string> host_args;
  std::function<void(const fs::path&)> files;
};

// GoogleTest names a failing case by this.
void PrintTo(const ConvertCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const std::vector<ConvertCase> cases = {
  {"CanonExample", "CANON", {"canon.rol", "CANON2.SCR", "example.bnk"}, {"canon.rol", "CANON2.SCR", "example.bnk"}, examples},
  {"RhythmExample", "RHYTHM", {"rhythm.rol", "RHYTHM.SCR", "example.bnk"}, {"rhythm.rol", "RHYTHM.SCR", "example.bnk"},
   [](const fs::path& f) { example(f, "rhythm.rol"); example(f, "example.bnk"); }},
  {"NamesInAnyCase", "CASE", {"CANON.ROL", "Canon2.Scr", "EXAMPLE.bnk"}, {"canon.rol", "CANON2.SCR", "example.bnk"}, examples},
  {"OutputReplacesOldFile", "REPLACE", {"canon.rol", "OLD.SCR", "example.bnk"}, {"canon.rol", "OLD.SCR", "example.bnk"},
   [](const fs::path& f) { examples(f); put(f / "OLD.SCR", old_song); }},
  {"OutputNamedAsTheScore", "SAMENAME", {"canon.rol", "canon.rol", "example.bnk"}, {"canon.rol", "canon.rol", "example.bnk"}, examples},
  {"WorkedExample", "WORKED", {"w.rol", "W.SCR", "t.bnk"}, {"w.rol", "W.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "w.rol", bytes_of(worked_example_score())); put(f / "t.bnk", test_bank_bytes()); }},
  {"LargestScore", "LARGEST", {"big.rol", "BIG.SCR", "t.bnk"}, {"big.rol", "BIG.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "big.rol", long_score(65535)); put(f / "t.bnk", test_bank_bytes()); }},
  {"ScoreOf64K", "SIZE64K", {"big.rol", "BIG.SCR", "t.bnk"}, {"big.rol", "BIG.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "big.rol", long_score(65536)); put(f / "t.bnk", test_bank_bytes()); }},
  {"ScoreOverOneSegment", "OVER64K", {"big.rol", "BIG.SCR", "t.bnk"}, {"big.rol", "BIG.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "big.rol", long_score(70000)); put(f / "t.bnk", test_bank_bytes());
                           put(f / "BIG.SCR", old_song); }},
  {"EmptyScore", "EMPTY", {"e.rol", "E.SCR", "t.bnk"}, {"e.rol", "E.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "e.rol", {}); put(f / "t.bnk", test_bank_bytes()); }},
  {"MissingScore", "NOSCORE", {"none.rol", "N.SCR", "example.bnk"}, {"none.rol", "N.SCR", "example.bnk"},
   [](const fs::path& f) { example(f, "example.bnk"); }},
  {"ScoreIsADevice", "DEVICE", {"CON", "D.SCR", "example.bnk"}, {"/dev/null", "D.SCR", "example.bnk"},
   [](const fs::path& f) { example(f, "example.bnk"); }},
  {"TruncatedScore", "TRUNC", {"t.rol", "OLD.SCR", "t.bnk"}, {"t.rol", "OLD.SCR", "t.bnk"},
   [](const fs::path& f) { Bytes s = bytes_of(worked_example_score()); s.resize(s.size() - 7);
                           put(f / "t.rol", s); put(f / "t.bnk", test_bank_bytes()); put(f / "OLD.SCR", old_song); }},
  {"MissingBank", "NOBANK", {"canon.rol", "C.SCR", "none.bnk"}, {"canon.rol", "C.SCR", "none.bnk"},
   [](const fs::path& f) { example(f, "canon.rol"); }},
  {"BankIsADevice", "NULBANK", {"canon.rol", "C.SCR", "NUL"}, {"canon.rol", "C.SCR", "/dev/null"},
   [](const fs::path& f) { example(f, "canon.rol"); }},
  {"NoInstrumentsNeedNoBank", "NOINSTR", {"n.rol", "N.SCR", "none.bnk"}, {"n.rol", "N.SCR", "none.bnk"},
   [](const fs::path& f) { put(f / "n.rol", score_using({})); }},
  {"InstrumentNotInBank", "NOTFOUND", {"u.rol", "U.SCR", "t.bnk"}, {"u.rol", "U.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "u.rol", score_using({"PIANO", "CELLO"})); put(f / "t.bnk", test_bank_bytes()); }},
  {"ControlBytesShownAsQuestionMarks", "CONTROL", {"c.rol", "C.SCR", "t.bnk"}, {"c.rol", "C.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "c.rol", score_using({"A\x1b[2J", "B\x7f"})); put(f / "t.bnk", test_bank_bytes()); }},
  {"BankWithBrokenOffsets", "BADBANK", {"w.rol", "W.SCR", "b.bnk"}, {"w.rol", "W.SCR", "b.bnk"},
   [](const fs::path& f) { Bytes bank = test_bank_bytes(); bank[16] = 0xF0; bank[19] = 0x7F;
                           put(f / "w.rol", bytes_of(worked_example_score())); put(f / "b.bnk", bank); }},
  {"TwoHundredFiftyFiveInstruments", "NAMES255", {"n.rol", "N.SCR", "t.bnk"}, {"n.rol", "N.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "n.rol", distinct_names(255)); put(f / "t.bnk", test_bank_bytes()); }},
  {"TooManyInstruments", "NAMES256", {"n.rol", "N.SCR", "t.bnk"}, {"n.rol", "N.SCR", "t.bnk"},
   [](const fs::path& f) { put(f / "n.rol", distinct_names(256)); put(f / "t.bnk", test_bank_bytes()); }},
  {"OutputCannotBeCreated", "NODIR", {"canon.rol", "NODIR\\C.SCR", "example.bnk"}, {"canon.rol", "nodir/C.SCR", "example.bnk"}, examples},
  {"OutputToADevice", "NULOUT", {"canon.rol", "NUL", "example.bnk"}, {"canon.rol", "/dev/null", "example.bnk"}, examples},
  {"OutputIsTheBank", "ISBANK", {"canon.rol", "EXAMPLE.BNK", "example.bnk"}, {"canon.rol", "example.bnk", "example.bnk"}, examples},
  {"OutputIsTheBankByAPath", "BANKPATH", {"canon.rol", "..\\BANKPATH\\example.bnk", "example.bnk"}, {"canon.rol", "../BANKPATH/example.bnk", "example.bnk"},
   [](const fs::path& f) { examples(f); }},
  {"NoArguments", "ARGS0", {}, {}, examples},
  {"TwoArguments", "ARGS2", {"canon.rol", "C.SCR"}, {"canon.rol", "C.SCR"}, examples},
  {"FourArguments", "ARGS4", {"canon.rol", "C.SCR", "example.bnk", "x"}, {"canon.rol", "C.SCR", "example.bnk", "x"}, examples},
};
// clang-format on

// With HOGMEM holding all DOS memory but this many paragraphs: far less
// than the largest score needs, enough for the canon.
constexpr int low_memory_paragraphs = 2000;

std::string joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += " " + w;
  return line;
}

std::string unix_lines(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The host's runs and the one DOSBox session of all cases.
struct RolconvSession {
  fs::path drive_c;
  DosboxOutcome outcome;
  std::map<std::string, test_support::RunResult> host_runs;
  std::map<std::string, FolderFiles> host_files;

  std::string result(const std::string& folder, const char* kind) const {
    return read_text(drive_c / "RESULTS" / (folder + kind));
  }
};

// Lines of the batch file that run ROLCONV in a folder of drive C: with
// its output and errorlevel in RESULTS.
std::string convert_in(const std::string& folder, const std::vector<std::string>& args) {
  std::string results = "\\RESULTS\\" + folder;
  std::string lines =
      "cd \\" + folder + "\r\n\\ROLCONV" + joined(args) + " > " + results + ".OUT\r\n";
  for (const std::string& line : record_errorlevel(results + ".EL")) lines += line + "\r\n";
  return lines;
}

RolconvSession run_session() {
  RolconvSession session;
  const fs::path host = fresh_folder("rolconv_host");
  session.drive_c = fresh_folder("rolconv");
  install_programs(session.drive_c, {"HOGMEM"});
  fs::create_directory(session.drive_c / "RESULTS");
  std::string batch;
  for (const ConvertCase& c : cases) {
    for (const fs::path& f : {host / c.folder, session.drive_c / c.folder}) {
      fs::create_directory(f);
      c.files(f);
    }
    test_support::RunOptions options;
    options.folder = host / c.folder;
    options.timeout_seconds = 20;
    session.host_runs[c.name] = test_support::run_program(SCR_ROLCONV, c.host_args, options);
    session.host_files[c.name] = files_in(host / c.folder);
    batch += convert_in(c.folder, c.dos_args);
  }
  // Little memory: the largest score cannot load, the canon still converts.
  for (const char* folder : {"LOWBIG", "LOWCANON"}) fs::create_directory(session.drive_c / folder);
  put(session.drive_c / "LOWBIG" / "big.rol", long_score(65535));
  put(session.drive_c / "LOWBIG" / "t.bnk", test_bank_bytes());
  examples(session.drive_c / "LOWCANON");
  batch += "cd \\\r\nHOGMEM " + std::to_string(low_memory_paragraphs) + "\r\n";
  batch += convert_in("LOWBIG", {"big.rol", "BIG.SCR", "t.bnk"});
  batch += convert_in("LOWCANON", {"canon.rol", "CANON2.SCR", "example.bnk"});
  test_support::write_text(session.drive_c / "CASES.BAT", batch);
  session.outcome = run_dosbox(
      {session.drive_c, {"call CASES.BAT"}, session.drive_c.parent_path() / "rolconv.raw", 120});
  return session;
}

// Run once, for the table and the low-memory checks alike.
const RolconvSession& session() {
  static const RolconvSession once = run_session();
  return once;
}

class RolconvTable : public ::testing::TestWithParam<ConvertCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(session().outcome.finished) << session().outcome.message; }
};

class RolconvLowMemory : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session().outcome.finished) << session().outcome.message; }
};

TEST_P(RolconvTable, SameLinesStatusAndFilesAsTheHost) {
  const ConvertCase& c = GetParam();
  const test_support::RunResult& host = session().host_runs.at(c.name);
  ASSERT_TRUE(host.started && !host.timed_out) << host.error;
  std::string expected = host.out;
  // The usage text names the program as each system gives it.
  if (size_t at = expected.find(SCR_ROLCONV); at != std::string::npos) {
    expected.replace(at, std::string(SCR_ROLCONV).size(), "C:\\ROLCONV.COM");
  }
  EXPECT_EQ(unix_lines(session().result(c.folder, ".OUT")), expected);
  EXPECT_EQ(trimmed(session().result(c.folder, ".EL")), std::to_string(host.status));
  EXPECT_EQ(files_in(session().drive_c / c.folder), session().host_files.at(c.name));
}

INSTANTIATE_TEST_SUITE_P(Cases, RolconvTable, ::testing::ValuesIn(cases), test_support::CaseName());

TEST_F(RolconvLowMemory, ScoreTooBigForFreeMemoryIsRefusedBeforeTheOutputIsCreated) {
  EXPECT_EQ(session().result("LOWBIG", ".OUT"), "Not enough memory. (or .rol file too big)\r\n");
  EXPECT_EQ(trimmed(session().result("LOWBIG", ".EL")), "255");
  EXPECT_FALSE(fs::exists(session().drive_c / "LOWBIG" / "BIG.SCR"));
}

TEST_F(RolconvLowMemory, SmallScoreStillConverts) {
  EXPECT_EQ(trimmed(session().result("LOWCANON", ".EL")), "0");
  EXPECT_EQ(files_in(session().drive_c / "LOWCANON"), session().host_files.at("CanonExample"));
}

}  // namespace
#endif
