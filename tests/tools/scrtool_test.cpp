// scrtool trace and scrtool info, run as the real program on song images
// built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scoremodel/bank_model.h"
#include "tests/player/song_image.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using ToolRun = test_support::RunResult;

// Gives each test its own folder, a way to put song images there and a way to run the tool on
// them. The parameterized suites below build on it.
class ScrtoolTest : public ::testing::Test {
 protected:
  // Returns the full path, which run() can take from any working folder.
  std::string file(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir / name).string();
    test_support::write_bytes(path, bytes);
    return path;
  }
  // Runs scrtool with the words of `args` as its arguments.
  ToolRun run(const std::string& args) {
    // Splits at blanks and knows no quoting, so neither a path nor an option's value may hold a
    // blank. Tests with such names call run_program with a list instead.
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string word; in >> word;) words.push_back(word);
    const ToolRun r = test_support::run_program(SCRTOOL_PATH, words);
    EXPECT_TRUE(r.started) << r.error;
    return r;
  }
  // A trace line is the timer call, the register and the value. Those of call 0 are written before
  // the first timer call, the same for each song, so this leaves them out. The blank in the prefix
  // matters: a line of call 10 starts with "10 " and stays.
  static std::vector<std::string> lines_after_start(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("0 ", 0) != 0) lines.push_back(line);
    }
    return lines;
  }
  static size_t count_lines(const std::string& out) {
    return std::count(out.begin(), out.end(), '\n');
  }

  // Declared before dir, which is initialized from it, and kept as a member so that the folder
  // lasts as long as the test.
  const test_support::TempDir temp;
  const std::filesystem::path dir = temp.path();
};

// Instrument 0 with every field 1: operator bytes 0xF1, 0x41, 0x11, 0x11, 0x01.
const InstrumentRecord ONES = [] {
  // Filling bytes gives every field the value 1 only because the fields are single bytes; a 16-bit
  // field would come out as 0x0101.
  InstrumentRecord r;
  std::memset(&r, 1, sizeof r);
  return r;
}();

// Note 60 sounds from tick 0 to 4 on voice 0, note 67 from tick 2 to 8 on voice 1, and note 62
// follows on voice 0 at tick 4, just as 60 ends. The first note stands at offset 33. With 5 bytes
// to a note, 3 to a wait and 1 to the end, the second note is at 41, the third at 49 and the end
// at 54, 55 bytes in all. It uses ONES, so it has to stay below it.
const Bytes EXAMPLE = song_image(0, {ONES},
                                 {ev_instrument(0, 0), ev_note(0, 60, 4), ev_wait(2),
                                  ev_note(1, 67, 6), ev_wait(2), ev_note(0, 62, 4), ev_end()});

TEST_F(ScrtoolTest, TracePrintsEveryRegisterWriteWithItsTimerCall) {
  const ToolRun r = run("trace " + file("ex.scr", EXAMPLE) + " --calls 16");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, 10), "0 01 00\n0 ");
  // All lines less those of later calls are the writes of call 0, 247 of them.
  EXPECT_EQ(count_lines(r.out) - lines_after_start(r.out).size(), 247u);
  // Divisor 3: ticks on calls 1, 4, 7, 10, 13, 16.
  EXPECT_EQ(lines_after_start(r.out),
            (std::vector<std::string>{
                "1 20 F1", "1 40 41", "1 60 11", "1 80 11", "1 E0 01",  // modulator
                "1 23 F1", "1 43 41", "1 63 11", "1 83 11", "1 E3 01",  // carrier
                "1 C0 02",                                              // FM, feedback 1
                "1 A0 B1", "1 B0 2E",                                   // note 60 on
                "7 A1 04", "7 B1 32",                                   // note 67 on
                "13 B0 0E",                                             // note 60 off
                "13 A0 06", "13 B0 2F",                                 // note 62 on
            }));
}

TEST_F(ScrtoolTest, TraceOptionsSetCallsDivisorAndGap) {
  const std::string path = "trace " + file("ex.scr", EXAMPLE);
  // Divisor 1, gap 2: end read at tick 5, stream again at tick 7.
  const ToolRun r = run(path + " --divisor 1 --gap 2 --calls 7");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_after_start(r.out);
  ASSERT_FALSE(lines.empty());
  // With a tick on each call, call 7 is the first tick of the second pass, whose last write starts
  // note 60 again.
  EXPECT_EQ(lines.back(), "7 B0 2E");
  // The instrument is loaded anew by the second pass, and just once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "7 C0 02"), 1);
  // The defaults: 300 calls, divisor 3, gap 30. The song restarts every 34
  // ticks (ticks 1, 35, 69: calls 1, 103, 205), 20 writes a pass.
  const ToolRun d = run(path);
  // A pass writes 11 instrument registers, 2 for each of its 3 notes and 1 for each of their 3
  // ends, 20 in all. The third pass starts on call 205 and is through by call 229, the fourth
  // would start on call 307, so 300 calls hold exactly three.
  EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 247 + 3 * 20);
  EXPECT_NE(d.out.find("\n205 C0 02\n"), std::string::npos);
  EXPECT_NE(d.out.find("\n103 C0 02\n"), std::string::npos);
  // With no timer calls only the starting writes are left, each a line of 8 characters such as "0
  // 01 00" and its line break.
  EXPECT_EQ(run(path + " --calls 0").out.size(), 247u * 8);
}

TEST_F(ScrtoolTest, TraceVerboseShowsItsSettingsApartFromTheWrites) {
  const ToolRun plain = run("trace " + file("ex.scr", EXAMPLE) + " --calls 5");
  // Five calls reach only ticks 0 and 1, well before the end at tick 4, so the other gap cannot
  // change the writes and the plain run serves for comparison.
  const ToolRun r = run("trace -v " + file("ex.scr", EXAMPLE) + " --calls 5 --gap 2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "scrtool trace: 5 timer calls, tempo divisor 3, loop gap 2 ticks\n");
  EXPECT_EQ(r.out, plain.out) << "standard output holds the writes alone";
}

// The command-line conventions, one line per case: the arguments (run in
// a folder holding ok.scr, empty.scr, big.scr and -dash.scr), the exit
// status, and a text that standard output (status 0) or standard error
// (otherwise) must hold; the other stream must stay empty.
struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* text;
};

class ScrtoolCommandTest : public ScrtoolTest, public ::testing::WithParamInterface<CommandCase> {};

// Runs in the folder itself, so the cases can use bare names such as -dash.scr, which would not
// look like an option if it came with a path.
TEST_P(ScrtoolCommandTest, KeepsTheConventions) {
  const CommandCase& c = GetParam();
  file("ok.scr", EXAMPLE);
  file("-dash.scr", EXAMPLE);
  file("empty.scr", {});
  // One byte over the 30000-byte song buffer, and under the 65536 bytes at which a file is refused
  // unread, so the verdict is about the song (status 1).
  file("big.scr", Bytes(30001, EV_END));
  test_support::RunOptions options;
  options.folder = dir;
  const ToolRun r = test_support::run_program(SCRTOOL_PATH, c.args, options);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.status, c.status) << r.err;
  // Help and results belong on standard output, complaints on standard error; the last check holds
  // the other stream to silence.
  const std::string& shown = c.status == 0 ? r.out : r.err;
  EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
  EXPECT_EQ(c.status == 0 ? r.err : r.out, "");
}

// After "--" a word that starts with a dash is an operand, which is how -dash.scr gets read.
// Numbers have to be plain digits with at most a minus sign: " 5" and "+5", which strtol would
// accept, are refused. /dev/zero never ends, so it has to be turned down for what it is and not by
// reading it.
INSTANTIATE_TEST_SUITE_P(
    Runs, ScrtoolCommandTest,
    ::testing::Values(
        CommandCase{"ToolHelp", {"--help"}, 0, "usage: scrtool SUBCOMMAND"},
        CommandCase{
            "ToolShortHelp", {"-h"}, 0, "Exit status: 0 success; 1 an input read and refused"},
        CommandCase{"ToolHelpListsSubcommands", {"--help"}, 0, "\n  render   render a song"},
        CommandCase{"Version", {"--version"}, 0, "scrtool 1."},
        CommandCase{"InfoHelp", {"info", "--help"}, 0, "usage: scrtool info [OPTION]... FILE"},
        CommandCase{"TraceHelp", {"trace", "-h"}, 0, "--calls N"},
        CommandCase{"HelpAfterOperands", {"trace", "ok.scr", "--help"}, 0, "--divisor D"},
        CommandCase{"NoSubcommand", {}, 2, "no subcommand"},
        CommandCase{"UnknownSubcommand", {"juggle", "ok.scr"}, 2, "unknown subcommand 'juggle'"},
        CommandCase{"UnknownToolOption", {"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        CommandCase{"TraceNoFile", {"trace"}, 2, "expects FILE, got 0 operands"},
        CommandCase{"TraceTwoFiles", {"trace", "ok.scr", "ok.scr"}, 2, "got 2 operands"},
        CommandCase{"TraceMissingFile", {"trace", "none.scr"}, 2, "cannot open none.scr"},
        CommandCase{"TraceDirectory", {"trace", "."}, 2, "cannot open .: Is a directory"},
        CommandCase{"TraceEmptyFile", {"trace", "empty.scr"}, 1, "empty"},
        CommandCase{"TraceTooLargeForTheHeap", {"trace", "big.scr"}, 1, "30000-byte song buffer"},
        CommandCase{"TraceEqualsValue", {"trace", "ok.scr", "--calls=0"}, 0, "0 01 00\n"},
        CommandCase{"TraceDoubleDash", {"trace", "--calls", "0", "--", "-dash.scr"}, 0, "0 BD 00"},
        CommandCase{"TraceNegativeCalls", {"trace", "ok.scr", "--calls", "-1"}, 2, "--calls takes"},
        CommandCase{"TraceCallsTooMany", {"trace", "ok.scr", "--calls=1000000001"}, 2, "--calls"},
        CommandCase{"TraceCallsInHex", {"trace", "ok.scr", "--calls", "0x10"}, 2, "--calls"},
        CommandCase{"TraceCallsLeadingBlank", {"trace", "ok.scr", "--calls", " 5"}, 2, "--calls"},
        CommandCase{"TraceCallsPlusSign", {"trace", "ok.scr", "--calls", "+5"}, 2, "--calls"},
        CommandCase{"TraceDivisorOutOfRange",
                    {"trace", "ok.scr", "--divisor", "32768"},
                    2,
                    "-32768 to 32767"},
        CommandCase{"TraceGapNotANumber", {"trace", "ok.scr", "--gap", "3x"}, 2, "--gap"},
        CommandCase{"TraceValueMissing",
                    {"trace", "ok.scr", "--calls"},
                    2,
                    "option '--calls' needs a value"},
        CommandCase{"TraceUnknownOption",
                    {"trace", "ok.scr", "--speed", "2"},
                    2,
                    "unknown option '--speed'"},
        CommandCase{"FlagGivenAValue",
                    {"info", "ok.scr", "--json=yes"},
                    2,
                    "option '--json' takes no value"},
        CommandCase{"InfoNoFile", {"info"}, 2, "Try 'scrtool info --help'"},
        CommandCase{"InfoMissingFile", {"info", "none.scr"}, 2, "cannot open none.scr"},
        CommandCase{"InfoDirectory", {"info", "."}, 2, "cannot open .: Is a directory"},
        CommandCase{"InfoDevice", {"info", "/dev/zero"}, 2, "/dev/zero is not a regular file"}),
    test_support::CaseName());

// A file info cannot take whole: the verdict comes without reading it.
TEST_F(ScrtoolTest, InfoReportsOverlongFilesAsTooLong) {
  const std::string sparse = (dir / "sparse.scr").string();
  // Growing the file to 4 GiB leaves a hole that takes next to no disk space. A tool that read it
  // all would be slow or run out of memory.
  std::filesystem::resize_file(file("sparse.scr", EXAMPLE), uint64_t{1} << 32);
  const ToolRun r = run("info " + sparse);
  EXPECT_EQ(r.status, 2) << "refused unread, as a file that cannot be read";
  // The verdict of info is its result, so it is on standard output even when the status is not 0.
  EXPECT_NE(
      r.out.find("invalid: " + sparse + " is longer than 65536 bytes: too long for any player"),
      std::string::npos)
      << r.out;
}

// Picks lines from the details: the second note stands at tick 2 and offset 41, the end at tick 4
// and offset 54, as the layout of EXAMPLE gives them.
TEST_F(ScrtoolTest, InfoShowsModeInstrumentsAndTimedEvents) {
  const ToolRun r = run("info " + file("ex.scr", EXAMPLE));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* text :
       {"mode: melodic, voices 0-8", "instruments: 1",
        "instrument 0 at offset 2:", "  mod_ksl       1\n", "  feedback      1\n",
        "  connection    1\n", "tick 2      offset 41     EV_NOTE voice 1 note 67 duration 6",
        "tick 4      offset 54     EV_END", "valid:"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(r.out.find("reserved"), std::string::npos);
}

// The summary, ahead of the details: counts by kind, voices, the note range
// by name, one pass (4 ticks to the end, then 30: 34 ticks of 3 timer
// calls of 65,536 periods of the 1,193,182 Hz timer, 5.60 s).
TEST_F(ScrtoolTest, InfoSummarizesTheSongFirst) {
  const ToolRun r = run("info " + file("ex.scr", EXAMPLE));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = "file: " + (dir / "ex.scr").string() +
                              ", 55 bytes\n"
                              "mode: melodic, voices 0-8\n"
                              "instruments: 1\n"
                              "events: 3 notes, 1 instrument changes, 2 waits, EV_END\n"
                              "voices used: 0, 1\n"
                              "notes: 60 (C4) to 67 (G4)\n"
                              "one pass: 34 ticks, 5.60 s (the end at tick 4, then a loop gap of "
                              "30 ticks)\n"
                              "player: fits the player's 30000-byte song buffer\n"
                              "instrument 0 at offset 2:\n";
  // Compares the start of the output, so nothing may come before the summary, and the first
  // instrument has to follow straight after it.
  EXPECT_EQ(r.out.substr(0, summary.size()), summary);
}

// The bundled examples, against what their scores say: canon.rol is
// melodic with PIANO, STRINGS, FLUTE and BASS, its last notes start after
// eight bass cycles of 32 ticks; rhythm.rol uses all eleven rhythm-mode
// voices and nine instruments, its closing bar starts after eight bars of
// 16 ticks. One pass is that plus the 30-tick gap, each tick 3 timer calls
// of 65,536 x 12 crystal cycles.
struct ExampleCase {
  const char* name;
  const char* file;
  const char* mode;
  const char* instruments;
  const char* voices;
  int end_tick;
};

class ScrtoolExampleTest : public ScrtoolTest, public ::testing::WithParamInterface<ExampleCase> {};

TEST_P(ScrtoolExampleTest, InfoSummarizesTheExample) {
  const ExampleCase& c = GetParam();
  const ToolRun r = run(std::string("info ") + SCR_EXAMPLES_DIR + "/" + c.file);
  ASSERT_EQ(r.status, 0) << r.out;
  const int pass = c.end_tick + 30;
  char length[128];
  // For the canon 256 + 30 = 286 ticks or 858 timer calls, 47.13 s; for the rhythm song 158 ticks
  // or 474 calls, 26.03 s.
  std::snprintf(length, sizeof length,
                "one pass: %d ticks, %.2f s (the end at tick %d, then a loop gap of 30 ticks)\n",
                pass, pass * 3 * 65536.0 * 12 / 14318180, c.end_tick);
  // Each text ends with its line break, so that "4" instruments cannot match 40, nor a list of
  // voices the start of a longer one.
  for (const std::string& text :
       {std::string("mode: ") + c.mode + "\n", std::string("instruments: ") + c.instruments + "\n",
        std::string("voices used: ") + c.voices + "\n", std::string(length),
        std::string("player: fits the player's 30000-byte song buffer\n"),
        std::string("valid: keeps every rule of the song format\n")}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text << r.out.substr(0, 600);
  }
  EXPECT_LT(r.out.find("player: "), r.out.find("instrument 0 at offset 2:"));
}

INSTANTIATE_TEST_SUITE_P(Examples, ScrtoolExampleTest,
                         ::testing::Values(ExampleCase{"Canon", "canon2.scr", "melodic, voices 0-8",
                                                       "4", "0, 1, 2, 3, 4, 5", 256},
                                           ExampleCase{"Rhythm", "rhythm.scr",
                                                       "rhythm, voices 0-10", "9",
                                                       "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10", 128}),
                         test_support::CaseName());

// A wait past the range: the rule named by what it says, and the pass
// length as the player takes the wait (one tick).
TEST_F(ScrtoolTest, InfoNamesTheRuleAWaitOf40000Breaks) {
  // The first note takes bytes 2 to 6, which puts the wait at offset 7. Taken as one tick it
  // brings the end to tick 1, and with the gap of 30 a pass is 31 ticks, 93 timer calls, 5.11 s.
  const Bytes song =
      song_image(0, {}, {ev_note(0, 69, 1), ev_wait(40000), ev_note(0, 81, 1), ev_end()});
  const ToolRun r = run("info " + file("wait.scr", song));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("notes: 69 (A4) to 81 (A5)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("one pass: 31 ticks, 5.11 s (the end at tick 1,"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\ninvalid at offset 7: wait of 40000 ticks: waits are 1-32767\n"),
            std::string::npos)
      << r.out;
}

TEST_F(ScrtoolTest, InfoNamesTheFirstBrokenRuleWithStatus1) {
  // Voice 3 is fine and fills offsets 2 to 6. Voice 11 at offset 7 is one past the last voice of
  // rhythm mode, so the report has to skip the first note and name the second.
  const Bytes bad = song_image(1, {}, {ev_note(3, 50, 1), ev_note(11, 50, 1), ev_end()});
  const ToolRun r = run("info " + file("bad.scr", bad));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("mode: rhythm, voices 0-10"), std::string::npos);
  EXPECT_NE(r.out.find("invalid at offset 7: voice 11 in rhythm mode: voices are 0-8 in melodic "
                       "mode and 0-10 in rhythm mode"),
            std::string::npos)
      << r.out;
}

TEST_F(ScrtoolTest, InfoWarnsButPassesUnpitchedNotesAndOversizeFiles) {
  // The first note has no pitch, and the 3800 pairs of a 3-byte wait and a 5-byte note bring the
  // song to 2 + 5 + 30400 + 1 = 30408 bytes. That is over the player's buffer and still under the
  // 65536 bytes info reads. Both are warnings: the song keeps the format's rules, so the status is
  // 0.
  std::vector<Bytes> events{ev_note(0, 120, 1)};
  for (int i = 0; i < 3800; ++i) {
    events.push_back(ev_wait(1));
    events.push_back(ev_note(0, 60, 1));
  }
  events.push_back(ev_end());
  const ToolRun r = run("info " + file("long.scr", song_image(0, {}, events)));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("warning: offset 2: note 120 has no pitch"), std::string::npos);
  EXPECT_NE(r.out.find("do not fit the player's 30000-byte heap"), std::string::npos);
  EXPECT_NE(r.out.find("player: too large for the player's 30000-byte song buffer"),
            std::string::npos);
  // The list of events goes on deep into a long song.
  EXPECT_NE(r.out.find("tick 3000"), std::string::npos);
}

// --json says the same, as one object that jq reads: checked field by
// field against the text form's summary of the same song.
TEST_F(ScrtoolTest, InfoJsonCarriesTheSummaryAndVerdict) {
  // The wait stands at offset 38, after the 2-byte head, 31 bytes of instrument and instrument
  // change and a 5-byte note; 3 + 5 + 1 more bytes make 47. As the wait counts for one tick, the
  // second note is at tick 1 and a pass is 31 ticks.
  const Bytes song = song_image(
      0, {ONES},
      {ev_instrument(2, 0), ev_note(2, 69, 1), ev_wait(40000), ev_note(4, 81, 1), ev_end()});
  // The quotation marks have to be escaped in the JSON. The blank in the name is why this test
  // does not use run().
  const std::string path = file("wait \"1\".scr", song);
  const ToolRun r = test_support::run_program(SCRTOOL_PATH, {"info", "--json", path});
  EXPECT_EQ(r.status, 1);
  test_support::RunOptions feed;
  feed.input = r.out;
  // One expression over the whole object: a single wrong field makes it false. The path comes in
  // as $path, so its quotation marks need no escaping here.
  const char* const filter =
      ".file == $path and .bytes == 47 and .mode == \"melodic\" and .instrument_count == 1"
      " and .instruments[0].mod_ksl == 1 and .instruments[0].offset == 2"
      " and .event_counts == {notes: 2, instrument_changes: 1, waits: 1, end: 1}"
      " and .voices_used == [2, 4] and .notes.lowest_name == \"A4\" and .notes.highest == 81"
      " and .pass.ticks == 31 and .pass.loop_gap == 30 and .pass.restarts"
      " and .fits_player and (.events | length) == 5 and .events[2].ticks == 40000"
      " and .events[3].tick == 1 and (.valid | not) and .broken.offset == 38"
      " and .broken.rule == \"waits are 1-32767\" and .broken.found == \"wait of 40000 ticks\"";
  // With -e the exit status of jq follows the result, 0 only if it is neither false nor null. jq
  // has to be installed, or the test stops at the check that it started.
  const ToolRun jq = test_support::run_program("jq", {"-e", "--arg", "path", path, filter}, feed);
  ASSERT_TRUE(jq.started) << jq.error;
  EXPECT_EQ(jq.status, 0) << jq.err << r.out;
  EXPECT_EQ(jq.out, "true\n");
}

// A name is any bytes; the JSON stays valid, the bytes that are not UTF-8
// showing as U+FFFD.
TEST_F(ScrtoolTest, InfoJsonIsValidForANameThatIsNotUtf8) {
  // Neither byte is valid here: 0xE9 opens a longer sequence that the blank breaks off, and 0xFF
  // never occurs in UTF-8. Each escape is followed by a character that is no hex digit, which
  // would otherwise become part of it.
  const std::string path = file("caf\xe9 \xff.scr", EXAMPLE);
  const ToolRun r = test_support::run_program(SCRTOOL_PATH, {"info", "--json", path});
  EXPECT_EQ(r.status, 0) << r.err;
  // Python's reader takes valid UTF-8 only.
  test_support::RunOptions feed;
  feed.input = r.out;
  const ToolRun parsed = test_support::run_program(
      "/usr/bin/python3",
      {"-c",
       "import json, sys; print(json.loads(sys.stdin.buffer.read().decode('utf-8'))['file']"
       ".endswith('caf\\ufffd \\ufffd.scr'))"},
      feed);
  ASSERT_TRUE(parsed.started) << parsed.error;
  EXPECT_EQ(parsed.out, "True\n") << parsed.err << r.out;
}

// At the file-size limit (ulimit -f) every writer says so and ends with
// status 2, instead of being ended by SIGXFSZ; OUT "-" and the text of
// trace and info go to standard output, a file here.
struct LimitCase {
  const char* name;
  std::vector<std::string> args;  // SONG: the canon; the output is out.*
  bool to_standard_output;
  const char* says;
};

class WriterAtTheLimit : public ScrtoolTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(WriterAtTheLimit, SaysFileTooLarge) {
  const LimitCase& c = GetParam();
  // The shell takes the word after the script as $0, hence the "sh"; SCRTOOL_PATH and what follows
  // become "$@". The limit is set in the shell and inherited. exec puts scrtool in the shell's
  // place, so the signal and status seen are its own, and not the shell's account of them.
  std::vector<std::string> words{
      "-c", std::string("ulimit -f 2 && exec \"$@\"") + (c.to_standard_output ? " > out.txt" : ""),
      "sh", SCRTOOL_PATH};
  for (const std::string& a : c.args)
    words.push_back(a == "SONG" ? std::string(SCR_EXAMPLES_DIR) + "/canon2.scr" : a);
  test_support::RunOptions options;
  options.folder = dir;
  const ToolRun r = test_support::run_program("/bin/sh", words, options);
  ASSERT_TRUE(r.started) << r.error;
  // By default SIGXFSZ ends a process that writes past the limit, which would show here as a
  // signal and leave no message.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Writers, WriterAtTheLimit,
    ::testing::Values(
        LimitCase{"render_wav", {"render", "SONG", "out.wav"}, false, "scrtool render: cannot write out.wav: File too large"},
        LimitCase{"render_flac", {"render", "SONG", "out.flac"}, false, "scrtool render: cannot write out.flac: File too large"},
        LimitCase{"render_vgm", {"render", "SONG", "out.vgm"}, false, "scrtool render: cannot write out.vgm: File too large"},
        LimitCase{"render_to_standard_output", {"render", "SONG", "-", "--type=wav"}, true, "scrtool render: cannot write standard output: File too large"},
        LimitCase{"draw", {"draw", "SONG", "out.png"}, false, "scrtool draw: cannot write out.png: File too large"},
        LimitCase{"export", {"export", "SONG", "out.mid", "--passes=9"}, false, "scrtool export: cannot write out.mid: File too large"},
        LimitCase{"trace", {"trace", "SONG"}, true, "scrtool trace: cannot write standard output: File too large"},
        LimitCase{"info", {"info", "SONG"}, true, "scrtool info: cannot write standard output: File too large"}),
    test_support::CaseName());
// clang-format on

// docs/scrtool.md lists each subcommand's options as its --help does, so
// the reference cannot drift from the table they are both made from.
TEST_F(ScrtoolTest, ReferenceListsTheOptionsAsHelpDoes) {
  const std::string reference = test_support::read_text(SCRTOOL_REFERENCE);
  const ToolRun tool = run("--help");
  // The 13 characters skipped are the heading with its line break. The loop then takes the first
  // word of each line as a subcommand until the blank line that closes the list, so a new
  // subcommand is checked without a change here.
  std::istringstream listed(tool.out.substr(tool.out.find("Subcommands:\n") + 13));
  size_t checked = 0;
  for (std::string line; std::getline(listed, line) && !line.empty();) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    SCOPED_TRACE(name);
    EXPECT_NE(reference.find("`" + name + "`"), std::string::npos);
    const std::string help = run(name + " --help").out;
    const size_t from = help.find("Options:\n");
    ASSERT_NE(from, std::string::npos);
    // From the heading up to the first blank line; the + 1 keeps the line break of the last
    // option, which the fenced block in the reference has too.
    const std::string options = help.substr(from, help.find("\n\n", from) - from + 1);
    // Two line breaks are the heading and a single option, too little to need a table in the
    // reference; anything longer has to stand there word for word.
    if (std::count(options.begin(), options.end(), '\n') > 2) {
      EXPECT_NE(reference.find("```\n" + options + "```\n"), std::string::npos) << options;
    }
    ++checked;
  }
  // Guards against a list that was not found or was empty, with which the loop would check nothing
  // and the test would pass.
  EXPECT_GT(checked, 0u) << tool.out;
}

}  // namespace

namespace {

// "-" reads standard input for every subcommand that reads a file, within
// the same bound: the same output as the file gives (the file named "-"
// too, so that titles drawn from its name agree).
struct StandardInputCase {
  const char* name;
  std::vector<std::string> args;  // "FILE" stands for the input
  const char* out;                // the file written, or null
};

// Runs one subcommand twice with the same arguments, FILE being the only word that changes.
class ScrtoolStandardInput : public ScrtoolTest,
                             public ::testing::WithParamInterface<StandardInputCase> {
 protected:
  ToolRun run_on(const std::string& input_name, const std::string& input) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
      if (a == "FILE") a = input_name;
    }
    test_support::RunOptions o;
    o.folder = dir;
    o.input = input;
    return test_support::run_program(SCRTOOL_PATH, args, o);
  }
};

TEST_P(ScrtoolStandardInput, ReadsAsTheFileIsRead) {
  const StandardInputCase& c = GetParam();
  file("-", EXAMPLE);
  // "./-" names the file, while a bare "-" means standard input. Both end in the same name, so a
  // title made from it is the same.
  const ToolRun from_file = run_on("./-", "");
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  // Read now because the second run writes to the same name. A subcommand without an output file
  // gives an empty list, which is not compared.
  const Bytes written = c.out ? test_support::read_bytes(dir / c.out) : Bytes{};
  const ToolRun from_input = run_on("-", std::string(EXAMPLE.begin(), EXAMPLE.end()));
  ASSERT_EQ(from_input.status, 0) << from_input.err;
  EXPECT_EQ(from_input.err, from_file.err);
  if (c.out) {
    EXPECT_EQ(test_support::read_bytes(dir / c.out), written);
  }
  std::string expected = from_file.out;
  // Only info prints the input's name, so this touches its output alone: the 9 characters of
  // "file: ./-" become "file: -", the one difference allowed.
  if (expected.rfind("file: ./-,", 0) == 0) expected.replace(0, 9, "file: -");
  EXPECT_EQ(from_input.out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Subcommands, ScrtoolStandardInput,
    ::testing::Values(StandardInputCase{"Info", {"info", "FILE"}, nullptr},
                      StandardInputCase{"Trace", {"trace", "FILE"}, nullptr},
                      StandardInputCase{"Export", {"export", "FILE", "out.mid"}, "out.mid"},
                      StandardInputCase{"Draw", {"draw", "FILE", "out.svg"}, "out.svg"},
                      StandardInputCase{"Render", {"render", "FILE", "out.wav"}, "out.wav"}),
    test_support::CaseName());

TEST_F(ScrtoolTest, StandardInputHasTheFilesBound) {
  test_support::RunOptions o;
  // Input from a pipe has no size to ask for, so the report can say only that it is over 65536
  // bytes, not that it is 70000.
  o.input = std::string(70000, '\0');
  const ToolRun r = test_support::run_program(SCRTOOL_PATH, {"info", "-"}, o);
  EXPECT_EQ(r.status, 2) << "refused unread, as a file over its bound";
  EXPECT_EQ(r.out,
            "file: -, more than 65536 bytes\ninvalid: - is longer than 65536 bytes: too long "
            "for any player\n");
}

// A score or a bank is said to be one, with how rolconv converts it and
// the score model's summary of it; a
// .rol whose voice sections do not hold is no score, and is judged as a
// song.
TEST_F(ScrtoolTest, InfoTellsScoresAndBanksAndHowToConvertThem) {
  const std::string score = std::string(SCR_EXAMPLES_DIR) + "/canon.rol";
  const std::string bank = std::string(SCR_EXAMPLES_DIR) + "/example.bnk";
  const ToolRun s = run("info " + score);
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.out.find("\nformat: ROL score, not a song"), std::string::npos) << s.out;
  // The command can be copied as it stands except for the bank: the song is named after the score,
  // without its folder. For a bank the score and the song are the placeholders.
  EXPECT_NE(s.out.find("\nconvert it: rolconv " + score + " canon.scr BANK.bnk\n"),
            std::string::npos)
      << s.out;
  const ToolRun b = run("info " + bank);
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.out.find("\nformat: instrument bank of "), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("\nconvert with it: rolconv SCORE.rol SONG.scr " + bank + "\n"),
            std::string::npos)
      << b.out;
  // The score model's summary follows.
  EXPECT_NE(s.out.find("\nmode: melodic, voices 0-8\nnotes: 462\nlength: 272 ticks, 44.82 s"),
            std::string::npos)
      << s.out;
  EXPECT_NE(b.out.find("\nPIANO: mod_ksl="), std::string::npos) << b.out;
  const ToolRun json = run("info --json " + score);
  EXPECT_NE(json.out.find("\"format\": \"rol_score\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"score\": {\n    \"mode\": \"melodic\""), std::string::npos)
      << json.out;

  const Bytes whole = test_support::read_bytes(score);
  // The first 300 bytes do not hold all the voice sections, so the name .rol does not count and
  // the bytes fail as a song.
  const ToolRun cut = run("info " + file("cut.rol", Bytes(whole.begin(), whole.begin() + 300)));
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("\ninvalid at offset "), std::string::npos) << cut.out;
  const ToolRun no_bank = run("info " + file("cut.bnk", Bytes(10, 0)));
  EXPECT_EQ(no_bank.status, 1);
  EXPECT_NE(no_bank.out.find("\ninvalid at offset "), std::string::npos) << no_bank.out;
}

// With --bank, info says which of a score's instruments the bank lacks;
// --bank on anything but a score, or a bank that is none, is refused.
TEST_F(ScrtoolTest, InfoWithABankSaysWhichInstrumentsItLacks) {
  const std::string score = std::string(SCR_EXAMPLES_DIR) + "/canon.rol";
  const std::string bank = std::string(SCR_EXAMPLES_DIR) + "/example.bnk";
  scoremodel::Bank renamed;
  const Bytes bytes = test_support::read_bytes(bank);
  std::string why;
  ASSERT_TRUE(renamed.read(bytes.data(), bytes.size(), &why)) << why;
  // rename returns an empty string when it worked. The new bank differs from the bundled one in
  // this name alone, so FLUTE is the one instrument of the score that it lacks.
  ASSERT_EQ(renamed.rename(renamed.find("FLUTE"), "OBOE"), "");
  const std::string lacking = file("lacking.bnk", renamed.bytes());

  // The control: with the full bank no instrument may be marked.
  const ToolRun whole = run("info --bank " + bank + " " + score);
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.out.find("not in the bank"), std::string::npos) << whole.out;
  const ToolRun lacks = run("info --bank " + lacking + " " + score);
  // A missing instrument is something info reports about the score, not an error, so the status
  // stays 0.
  EXPECT_EQ(lacks.status, 0) << lacks.err;
  EXPECT_NE(lacks.out.find("FLUTE (not in the bank)"), std::string::npos) << lacks.out;
  // STRINGS is in both banks, so the mark belongs to the instrument that is missing and is not put
  // on all of them.
  EXPECT_EQ(lacks.out.find("STRINGS (not in the bank)"), std::string::npos) << lacks.out;
  const ToolRun json = run("info --json --bank " + lacking + " " + score);
  EXPECT_NE(json.out.find("\"in_bank\": false"), std::string::npos) << json.out;

  struct Refusal {
    std::string args;
    int status;
    std::string message;
  };
  // A bank in the place of the score is a wrong use of the option, 2; a score given as the bank is
  // read and refused, 1; a bank that cannot be opened is 2 again.
  const Refusal refusals[] = {
      {"info --bank " + bank + " " + bank, 2, "--bank applies to a ROL score"},
      {"info --bank " + score + " " + score, 1, " is not an instrument bank"},
      {"info --bank /nonexistent.bnk " + score, 2, "/nonexistent.bnk"},
  };
  for (const Refusal& r : refusals) {
    const ToolRun got = run(r.args);
    EXPECT_EQ(got.status, r.status) << r.args;
    EXPECT_NE(got.err.find(r.message), std::string::npos) << r.args << ": " << got.err;
  }
}

}  // namespace
