// scrtool trace and scrtool info, run as the real program on song images
// built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "files.h"
#include "run_program.h"
#include "song_image.h"
#include "temp_dir.h"

namespace {

using ToolRun = test_support::RunResult;

class ScrtoolTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir / name).string();
    test_support::write_bytes(path, bytes);
    return path;
  }
  // Runs scrtool with the words of `args` as its arguments.
  ToolRun run(const std::string& args) {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string word; in >> word;) words.push_back(word);
    const ToolRun r = test_support::run_program(SCRTOOL_PATH, words);
    EXPECT_TRUE(r.started) << r.error;
    return r;
  }
  static std::vector<std::string> lines_after_start(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("0 ", 0) != 0) lines.push_back(line);
    }
    return lines;
  }
  static size_t count_lines(const std::string& out) { return std::count(out.begin(), out.end(), '\n'); }

  const test_support::TempDir temp;
  const std::filesystem::path dir = temp.path();
};

// Instrument 0 with every field 1: operator bytes 0xF1, 0x41, 0x11, 0x11, 0x01.
const InstrumentRecord ONES = [] {
  InstrumentRecord r;
  std::memset(&r, 1, sizeof r);
  return r;
}();

const Bytes EXAMPLE = song_image(0, {ONES}, {ev_instrument(0, 0), ev_note(0, 60, 4), ev_wait(2),
                                             ev_note(1, 67, 6), ev_wait(2), ev_note(0, 62, 4), ev_end()});

TEST_F(ScrtoolTest, TracePrintsEveryRegisterWriteWithItsTimerCall) {
  const ToolRun r = run("trace " + file("ex.scr", EXAMPLE) + " --calls 16");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, 10), "0 01 00\n0 ");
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
  EXPECT_EQ(lines.back(), "7 B0 2E");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "7 C0 02"), 1);
  // The defaults: 300 calls, divisor 3, gap 30. The song restarts every 34
  // ticks (ticks 1, 35, 69: calls 1, 103, 205), 20 writes a pass.
  const ToolRun d = run(path);
  EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 247 + 3 * 20);
  EXPECT_NE(d.out.find("\n205 C0 02\n"), std::string::npos);
  EXPECT_NE(d.out.find("\n103 C0 02\n"), std::string::npos);
  EXPECT_EQ(run(path + " --calls 0").out.size(), 247u * 8);
}

struct BadRun {
  const char* name;
  std::string args;
};

class ScrtoolErrorTest : public ScrtoolTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(ScrtoolErrorTest, ErrorsGoToStandardErrorWithStatus1) {
  file("ok.scr", EXAMPLE);
  file("empty.scr", {});
  file("big.scr", Bytes(30001, EV_END));
  std::string args = GetParam().args;
  for (const std::string name : {"ok.scr", "empty.scr", "big.scr", "none.scr"}) {
    for (size_t at; (at = args.find(name)) != std::string::npos && (at == 0 || args[at - 1] != '/');) {
      args.replace(at, name.size(), (dir / name).string());
    }
  }
  const ToolRun r = run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScrtoolErrorTest,
    ::testing::Values(BadRun{"NoSubcommand", ""}, BadRun{"UnknownSubcommand", "play ok.scr"},
                      BadRun{"TraceNoFile", "trace"}, BadRun{"TraceMissingFile", "trace none.scr"},
                      BadRun{"TraceEmptyFile", "trace empty.scr"},
                      BadRun{"TraceTooLargeForTheHeap", "trace big.scr"},
                      BadRun{"TraceNegativeCalls", "trace ok.scr --calls -1"},
                      BadRun{"TraceDivisorOutOfRange", "trace ok.scr --divisor 32768"},
                      BadRun{"TraceGapNotANumber", "trace ok.scr --gap 3x"},
                      BadRun{"TraceValueMissing", "trace ok.scr --calls"},
                      BadRun{"TraceUnknownOption", "trace ok.scr --speed 2"},
                      BadRun{"TraceTwoFiles", "trace ok.scr ok.scr"},
                      BadRun{"InfoMissingFile", "info none.scr"}, BadRun{"InfoNoFile", "info"}),
    test_support::CaseName());

TEST_F(ScrtoolTest, InfoShowsModeInstrumentsAndTimedEvents) {
  const ToolRun r = run("info " + file("ex.scr", EXAMPLE));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* text : {"mode: melodic, voices 0-8", "instruments: 1", "instrument 0 at offset 2:",
                           "  mod_ksl       1\n", "  feedback      1\n", "  connection    1\n",
                           "tick 2      offset 41     EV_NOTE voice 1 note 67 duration 6",
                           "tick 4      offset 54     EV_END", "valid:"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(r.out.find("reserved"), std::string::npos);
}

TEST_F(ScrtoolTest, InfoNamesTheFirstBrokenRuleWithStatus1) {
  const Bytes bad = song_image(1, {}, {ev_note(3, 50, 1), ev_note(11, 50, 1), ev_end()});
  const ToolRun r = run("info " + file("bad.scr", bad));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("mode: rhythm, voices 0-10"), std::string::npos);
  EXPECT_NE(r.out.find("invalid: rule 4 broken at offset 7: voice 11 in rhythm mode"), std::string::npos)
      << r.out;
}

TEST_F(ScrtoolTest, InfoWarnsButPassesUnpitchedNotesAndOversizeFiles) {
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
  EXPECT_NE(r.out.find("tick 3000"), std::string::npos);
}

}  // namespace
