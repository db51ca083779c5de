// scrtool import as a user runs it: MIDI files (the example songs as
// scrtool export writes them) made into scores that rolconv converts, the
// losses reported on standard error, and each failure's status and
// message.
#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::run_program;

// These strings are built at run time in the order they stand, and kCases copies kBank, so both
// have to stay above the table.
const std::string kExamples = SCR_EXAMPLES_DIR;
const std::string kBank = kExamples + "/example.bnk";

struct ImportCase {
  const char* name;
  std::vector<std::string> args;  // after "import"; IN is in.mid, OUT out.rol
  int status;
  const char* says;  // part of standard error
};

// The programs run in a temporary folder, so the plain names are looked up there, while kBank has
// to be a path that holds from any folder. NotAMidiFile hands that same bank over as FILE, a
// readable file of the wrong kind. Status 1 goes with input that was read and refused, 2 with
// files that cannot be used at all.
const ImportCase kCases[] = {
    {"RhythmSongMakesARhythmScore",
     {"in.mid", "out.rol", "--bank", kBank},
     0,
     "notes in rhythm mode"},
    {"MelodicModeReportsTheDrumsDropped",
     {"--melodic", "in.mid", "out.rol"},
     0,
     "drum notes of channel 10, dropped in melodic mode, the first at tick 0"},
    {"RealTime", {"--real-time", "in.mid", "out.rol"}, 0, "in the file's real time"},
    {"AMapTheBankLacks",
     {"--map", "map.txt", "--bank", kBank, "in.mid", "out.rol"},
     1,
     "no instrument ORGAN"},
    {"ABrokenMap", {"--map", "bad.txt", "in.mid", "out.rol"}, 1, "bad.txt: line 1:"},
    {"NotAMidiFile", {kBank, "out.rol"}, 1, "not a standard MIDI file"},
    {"NoSuchFile", {"none.mid", "out.rol"}, 2, "none.mid"},
    {"NoSuchBank", {"--bank", "none.bnk", "in.mid", "out.rol"}, 2, "none.bnk"},
    {"OutputIsTheInput", {"in.mid", "in.mid"}, 2, "is FILE itself"},
};

class ScrtoolImport : public testing::TestWithParam<ImportCase> {};

TEST_P(ScrtoolImport, MakesAScoreOrSaysWhyNot) {
  const ImportCase& t = GetParam();
  test_support::TempDir dir;
  const std::string folder = dir.path().string();
  // Import needs real MIDI input, so the test stops here if the export fails.
  ASSERT_EQ(
      run_program(SCRTOOL_PATH, {"export", kExamples + "/rhythm.scr", folder + "/in.mid"}).status,
      0);
  // Kept from before the import, so that the later comparison shows any write to the input, above
  // all when OUT names in.mid.
  const std::vector<uint8_t> midi = test_support::read_bytes(dir.path() / "in.mid");
  ASSERT_TRUE(test_support::write_text(dir.path() / "map.txt", "0-127 ORGAN\n"));
  ASSERT_TRUE(test_support::write_text(dir.path() / "bad.txt", "128 PIANO\n"));
  std::vector<std::string> args = {"import"};
  args.insert(args.end(), t.args.begin(), t.args.end());
  test_support::RunOptions in_folder;
  in_folder.folder = dir.path();
  const auto r = run_program(SCRTOOL_PATH, args, in_folder);
  EXPECT_EQ(r.status, t.status) << r.err;
  EXPECT_NE(r.err.find(t.says), std::string::npos) << r.err;
  EXPECT_EQ(test_support::read_bytes(dir.path() / "in.mid"), midi) << "the input is left alone";
  // A refused import leaves no score behind, and there is then nothing for rolconv to convert.
  if (t.status != 0) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.rol"));
    return;
  }
  const auto c = run_program(ROLCONV_PATH, {"out.rol", "out.scr", kBank}, in_folder);
  EXPECT_EQ(c.status, 0) << c.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrtoolImport, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScrtoolImportOutput, StandardOutputTakesTheSameScore) {
  test_support::TempDir dir;
  const std::string folder = dir.path().string();
  const std::string mid = folder + "/in.mid";
  ASSERT_EQ(run_program(SCRTOOL_PATH, {"export", kExamples + "/canon2.scr", mid}).status, 0);
  ASSERT_EQ(run_program(SCRTOOL_PATH, {"import", mid, folder + "/out.rol"}).status, 0);
  // The report goes to standard error, which keeps the score on standard output byte for byte what
  // the file holds.
  const auto r = run_program(SCRTOOL_PATH, {"import", mid, "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> file = test_support::read_bytes(dir.path() / "out.rol");
  EXPECT_EQ(std::vector<uint8_t>(r.out.begin(), r.out.end()), file);
  EXPECT_NE(r.err.find("notes in melodic mode"), std::string::npos) << r.err;
}

}  // namespace
