// scrtool draw and export as commands: their exit statuses and messages,
// standard output for -, and both run over the player fuzz target's seed
// corpus (under the sanitizers in the sanitize build).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/tools/player_corpus.h"
#include "tests/tools/song_views.h"

namespace {

// Each test gets its own temporary folder holding the same three songs and two links, so the
// outputs of one test never meet those of another.
class SongCommands : public ::testing::Test {
 protected:
  // The song has to be written before the links are made: a hard link can only be made to a file
  // that exists. The large song is 30001 bytes, one more than the 30000-byte song buffer the
  // refusals name.
  void SetUp() override {
    test_support::write_bytes(song, example_song(true));
    test_support::write_bytes(empty, {});
    test_support::write_bytes(too_large, song_of_size(30001));
    std::filesystem::create_symlink(song, temp.file("link.mid"));
    std::filesystem::create_hard_link(song, temp.file("hard.svg"));
  }
  // Declared ahead of the paths because members are initialised in declaration order, and each
  // path below is built from it.
  const test_support::TempDir temp;
  const std::string song = temp.file("song.scr"), empty = temp.file("empty.scr"),
                    too_large = temp.file("large.scr"), folder = temp.path().string();
};

struct BadRun {
  const char* name;
  // FILE, EMPTY, LARGE and DIR stand for the files and folder made above,
  // LINK and HARD for a symbolic and a hard link to FILE, OUT for a picture
  // in the folder.
  std::vector<std::string> args;
  // 1 where the song was read but no player could load it (empty or too large), 2 for wrong
  // arguments and for files that cannot be opened or written.
  int status;
  // Only a part of the message, searched for anywhere in it, so the wording around it may change
  // freely.
  const char* says;  // on standard error
};

class SongCommandsRefuse : public SongCommands, public ::testing::WithParamInterface<BadRun> {};

TEST_P(SongCommandsRefuse, WithTheirStatusAndMessage) {
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) {
    // The table is built before any fixture exists, so its rows can't hold the temporary paths and
    // carry words that are exchanged here. Only a whole argument matches: {"draw", "FILE", "HARD"}
    // becomes draw, the path of song.scr and that of hard.svg, while "out.gif" or "--format=png"
    // passes unchanged.
    args.push_back(a == "FILE"    ? song
                   : a == "EMPTY" ? empty
                   : a == "LARGE" ? too_large
                   : a == "DIR"   ? folder
                   : a == "LINK"  ? temp.file("link.mid")
                   : a == "HARD"  ? temp.file("hard.svg")
                   : a == "OUT"   ? temp.file("out.png")
                                  : a);
  }
  const test_support::RunResult r = scrtool(args);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  // Holds for the row that draws to "-" too: a refused run must leave nothing in a pipe.
  EXPECT_EQ(r.out, "");
  // Matters most for the rows whose output is the song under its own name or through a link, where
  // opening it for writing would destroy the input.
  EXPECT_EQ(test_support::read_bytes(song), example_song(true)) << "the song is never written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongCommandsRefuse,
    ::testing::Values(
        BadRun{"draw_without_out", {"draw", "FILE"}, 2, "expects FILE OUT, got 1 operand"},
        BadRun{"draw_unknown_extension", {"draw", "FILE", "out.gif"}, 2, "ends in .svg or .png"},
        BadRun{"draw_unknown_format", {"draw", "FILE", "-", "--format", "gif"}, 2, "svg or png"},
        BadRun{"draw_narrow", {"draw", "FILE", "OUT", "--width", "319"}, 2, "--width takes"},
        BadRun{"draw_width_not_a_number", {"draw", "FILE", "OUT", "-w", "9x"}, 2, "--width takes"},
        BadRun{"draw_passes_0", {"draw", "FILE", "OUT", "--passes", "0"}, 2, "--passes takes"},
        BadRun{"draw_width_without_value", {"draw", "FILE", "OUT", "--width"}, 2, "needs a value"},
        BadRun{"draw_unknown_option", {"draw", "FILE", "OUT", "--colour"}, 2, "unknown option"},
        BadRun{"draw_missing_file", {"draw", "missing.scr", "OUT"}, 2, "cannot open missing.scr"},
        BadRun{"draw_folder", {"draw", "DIR", "OUT"}, 2, "cannot open"},
        BadRun{"draw_empty_song", {"draw", "EMPTY", "OUT"}, 1, "is empty: no player loads it"},
        BadRun{"draw_song_too_large", {"draw", "LARGE", "OUT"}, 1, "30000-byte song buffer"},
        BadRun{"draw_unwritable", {"draw", "FILE", "/nonexistent/out.svg"}, 2, "cannot write"},
        BadRun{"export_three_files", {"export", "FILE", "OUT", "more"}, 2, "got 3 operands"},
        BadRun{"export_passes_101", {"export", "FILE", "OUT", "-p", "101"}, 2, "--passes takes"},
        BadRun{"export_unknown_option", {"export", "-x", "FILE", "OUT"}, 2, "unknown option '-x'"},
        BadRun{"export_missing_file", {"export", "missing.scr", "OUT"}, 2, "cannot open"},
        BadRun{"export_song_too_large", {"export", "LARGE", "OUT"}, 1, "30000-byte song buffer"},
        BadRun{"export_unwritable", {"export", "FILE", "/nonexistent/out.mid"}, 2, "cannot write"},
        BadRun{"draw_over_the_song", {"draw", "FILE", "FILE", "--format=png"}, 2, "is FILE itself"},
        BadRun{"draw_over_a_hard_link", {"draw", "FILE", "HARD"}, 2, "is FILE itself"},
        BadRun{"export_over_the_song", {"export", "FILE", "FILE"}, 2, "is FILE itself"},
        BadRun{"export_over_a_symlink", {"export", "FILE", "LINK"}, 2, "is FILE itself"}),
    test_support::CaseName());

TEST_F(SongCommands, HelpGoesToStandardOutput) {
  for (const char* command : {"draw", "export"}) {
    const test_support::RunResult r = scrtool({command, "--help"});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the very start, so 0 means the output
    // begins with this usage line.
    EXPECT_EQ(r.out.rfind(std::string("usage: scrtool ") + command, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// A file name is any bytes: the title drawn from it has the ones that are
// not UTF-8 replaced.
TEST_F(SongCommands, DrawsASongWhoseNameIsNotUtf8) {
  // In UTF-8, \xe9 opens a three-byte sequence, which the space breaks off, and \xff never occurs
  // at all. The file system must accept such names for the test to run.
  const std::string named = temp.file("caf\xe9 \xff.scr");
  test_support::write_bytes(named, example_song(true));
  for (const char* out : {"named.png", "named.svg"}) {
    const test_support::RunResult r = scrtool({"draw", named, temp.file(out)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(SongCommands, DashWritesToStandardOutput) {
  const test_support::RunResult png = scrtool({"draw", song, "-", "--format", "png"});
  EXPECT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(png.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Also shows that the format's case is ignored and that options may come before the operands.
  const test_support::RunResult svg = scrtool({"draw", "--format=SVG", song, "-"});
  EXPECT_EQ(svg.out.substr(0, 5), "<?xml");
  const test_support::RunResult mid = scrtool({"export", song, "-"});
  EXPECT_EQ(mid.status, 0) << mid.err;
  EXPECT_EQ(mid.out.substr(0, 4), "MThd");
  // "-" alone names standard output, in draw's first format as in render's.
  const test_support::RunResult plain = scrtool({"draw", song, "-"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // Compares the whole output, so drawing the same song twice has to give identical bytes.
  EXPECT_EQ(plain.out, svg.out);
}

// A PNG or a MIDI file is no text: as render's sound, a terminal gets
// none of it (an SVG is text, and goes).
TEST_F(SongCommands, WritesNoPictureOrMidiToATerminal) {
  test_support::RunOptions terminal;
  terminal.terminal = true;
  // The first list spells out its type because the element type is deduced from it; the second,
  // bare braces, is then converted to the same type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"draw", song, "-", "-f", "png"}, {"export", song, "-"}}) {
    const test_support::RunResult r = test_support::run_program(SCRTOOL_PATH, args, terminal);
    EXPECT_EQ(r.status, 2) << args[0];
    // With the terminal option the message is looked for in r.out, unlike the other refusals,
    // which are read from r.err.
    EXPECT_NE(r.out.find("standard output is a terminal"), std::string::npos) << r.out;
    // The refusal message shares this output, so it can't contain "PNG" or "MThd" in capitals
    // either.
    EXPECT_EQ(r.out.find("PNG"), std::string::npos);
    EXPECT_EQ(r.out.find("MThd"), std::string::npos);
  }
  const test_support::RunResult svg =
      test_support::run_program(SCRTOOL_PATH, {"draw", song, "-"}, terminal);
  EXPECT_EQ(svg.status, 0) << svg.out;
  EXPECT_NE(svg.out.find("<svg"), std::string::npos);
}

TEST_F(SongCommands, VerboseShowsTheSettingsInUse) {
  const test_support::RunResult drawn =
      scrtool({"draw", "-v", song, temp.file("v.png"), "-w", "640", "-p", "2"});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  // An exact match: one line and nothing else, with the format taken from the .png extension.
  EXPECT_EQ(drawn.err,
            "scrtool draw: " + temp.file("v.png") + ": png, 640 pixels wide, 2 passes\n");
  const test_support::RunResult exported = scrtool({"export", song, "-", "--verbose"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  // The settings go to standard error, which keeps the MIDI bytes on standard output intact. No
  // --passes is given, so this also fixes the default of one pass and its singular wording.
  EXPECT_EQ(exported.err, "scrtool export: standard output: MIDI, 1 pass\n");
}

// Every seed's image, drawn both ways and exported over two passes: each
// run ends with success and says nothing, or (an empty image) is refused.
TEST_F(SongCommands, OverThePlayerSeedCorpus) {
  const std::vector<CorpusSong> songs = player_corpus();
  // Stops here if the corpus wasn't found or has shrunk to ten songs or fewer; otherwise the loop
  // could pass having run little or nothing.
  ASSERT_GT(songs.size(), 10u);
  const std::string in = temp.file("seed.scr");
  for (const CorpusSong& s : songs) {
    SCOPED_TRACE(s.name);
    // Every seed reuses the same input and output names, so from the second drawn song on, the
    // commands must also replace an existing output without complaint.
    test_support::write_bytes(in, s.image);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"draw", in, temp.file("seed.png"), "--passes", "2"},
          std::vector<std::string>{"draw", in, temp.file("seed.svg"), "--width", "400"},
          std::vector<std::string>{"export", in, temp.file("seed.mid"), "--passes", "2"}}) {
      const test_support::RunResult r = scrtool(args);
      // Only emptiness is excused: a seed above 30000 bytes would be refused with status 1 and
      // fail the other branch, so the corpus must hold none.
      if (s.image.empty()) {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("is empty: no player loads it"), std::string::npos) << r.err;
      } else {
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "") << args[0];
      }
    }
  }
}

}  // namespace
