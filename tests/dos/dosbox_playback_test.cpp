// SCRPLAY.COM in DOSBox with a song: it stays resident and the song plays
// on from the timer interrupt while a foreground program runs. The
// session installs a counting INT 1Ch handler first (CHAINCNT), notes
// memory and vectors before and after SCRPLAY, and keeps the foreground
// busy for 200 BIOS ticks (TICKWAIT) while the sound is captured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/dos/capture_analysis.h"
#include "tests/dos/dos_programs.h"
#include "tests/dos/dosbox_suite.h"
#include "tests/dos/test_song.h"
#include "tests/support/note_frequency.h"

namespace {

constexpr long foreground_ticks = 200;
constexpr double bios_tick_seconds = 65536 / 1193182.0;

class ScrplayPlayback : public DosboxSuite<ScrplayPlayback> {
 protected:
  static void SetUpTestSuite() {
    run_ = run_session(
        "playback", 60,
        [](const std::filesystem::path& drive_c) {
          install_programs(drive_c, {"CHAINCNT", "MEMINFO", "TICKWAIT"});
          write_bytes(drive_c / "canon2.scr", test_song());
          std::vector<std::string> commands = {"CHAINCNT", "MEMINFO > BEFORE.TXT",
                                               // Arguments make no difference.
                                               "SCRPLAY /q 42 other.scr > OUT.TXT"};
          for (const std::string& line : record_errorlevel("EL.TXT")) commands.push_back(line);
          commands.push_back("MEMINFO > AFTER.TXT");
          commands.push_back("TICKWAIT " + std::to_string(foreground_ticks) + " > TICKS.TXT");
          return commands;
        },
        [](const SessionRun& run) { return find_dropouts(run.capture).empty(); });
    onsets_ = find_onsets(run_.capture);
  }

  void SetUp() override {
    DosboxSuite::SetUp();
    ASSERT_TRUE(find_dropouts(run_.capture).empty()) << "DOSBox fell behind: the capture has gaps";
  }

  static inline std::vector<double> onsets_;
};

TEST_F(ScrplayPlayback, PrintsNothingEndsWith0AndReturnsToThePrompt) {
  EXPECT_EQ(text("OUT.TXT"), "");
  EXPECT_EQ(trimmed(text("EL.TXT")), "0");
  // The programs after it ran.
  EXPECT_EQ(report_numbers(text("TICKS.TXT"), "ticks").size(), 2u);
}

TEST_F(ScrplayPlayback, ResidentSizeIsTheStackPointerAtMainInParagraphs) {
  std::map<std::string, uint32_t> symbols = scrplay_symbols();
  ASSERT_TRUE(symbols.count("__stack_top") && symbols.count("__heap_end"));
  MemoryReport before = parse_meminfo(text("BEFORE.TXT"));
  MemoryReport after = parse_meminfo(text("AFTER.TXT"));
  const MemoryBlock* block = find_block(after, "SCRPLAY");
  ASSERT_NE(block, nullptr);
  // A .COM program's stack segment is its PSP; main is entered by a
  // 32-bit near call from the top of the stack.
  uint32_t main_sp = symbols["__stack_top"] - 4;
  EXPECT_EQ(block->paragraphs, main_sp / 16);
  // All of the heap, where the song lies, stays.
  EXPECT_GE(block->paragraphs * 16u, symbols["__heap_end"]);
  // Free memory shrinks by that block and the environment block, each
  // with its control block, and by nothing else.
  long environment = 0;
  for (const MemoryBlock& b : after.blocks) {
    if (b.owner == block->owner && b.segment != block->segment) environment += b.paragraphs + 1;
  }
  EXPECT_EQ(before.free_paragraphs - after.free_paragraphs, block->paragraphs + 1 + environment);
}

TEST_F(ScrplayPlayback, TakesOverInt1ChAndNoOtherVector) {
  MemoryReport before = parse_meminfo(text("BEFORE.TXT"));
  MemoryReport after = parse_meminfo(text("AFTER.TXT"));
  const MemoryBlock* block = find_block(after, "SCRPLAY");
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(after.vectors.size(), 256u);
  for (const auto& [number, address] : after.vectors) {
    if (number != 0x1C) {
      EXPECT_EQ(address, before.vectors[number]) << "vector " << number;
    }
  }
  char expected[10];
  std::snprintf(expected, sizeof expected, "%04X:%04X", block->owner,
                scrplay_symbols()["timer_isr"]);
  EXPECT_EQ(after.vectors[0x1C], expected);
}

TEST_F(ScrplayPlayback, PreviousHandlerIsCalledOnEveryTick) {
  std::string report = text("TICKS.TXT");
  std::vector<long> ticks = report_numbers(report, "ticks");
  std::vector<long> chain = report_numbers(report, "chain");
  ASSERT_EQ(ticks.size(), 2u) << report;
  ASSERT_EQ(chain.size(), 2u) << report;
  long elapsed = ticks[1] - ticks[0];
  EXPECT_GE(elapsed, foreground_ticks);
  EXPECT_NEAR(chain[1] - chain[0], elapsed, 1);
}

TEST_F(ScrplayPlayback, ClockCountsBiosTicksFromTheProgramsStart) {
  std::string report = text("TICKS.TXT");
  std::vector<long> clock = report_numbers(report, "clock");
  ASSERT_EQ(clock.size(), 2u) << report;
  EXPECT_LE(clock[0], 1);
  EXPECT_GE(clock[1] - clock[0], foreground_ticks);
  EXPECT_LE(clock[1] - clock[0], foreground_ticks + 1);
}

TEST_F(ScrplayPlayback, BiosClockKeepsItsRateWhileTheSongPlays) {
  std::vector<long> ticks = report_numbers(text("TICKS.TXT"), "ticks");
  ASSERT_EQ(ticks.size(), 2u);
  ASSERT_FALSE(onsets_.empty());
  // The sound runs from the song's first tick until DOSBox ends, right
  // after the foreground's wait; the last 50 ms never reach the capture.
  double song_start = onsets_.front() - test_melody().front().tick * tick_seconds;
  double heard = last_sound(run_.capture) - song_start;
  double counted = (ticks[1] - ticks[0]) * bios_tick_seconds;
  EXPECT_NEAR(heard, counted, 0.02 * counted + 0.1);
}

TEST_F(ScrplayPlayback, NotesStartOnTheSongsTicks) {
  std::vector<int> ticks = melody_onset_ticks(2);
  ASSERT_GE(onsets_.size(), ticks.size());
  for (size_t i = 1; i < ticks.size(); ++i) {
    double expected = (ticks[i] - ticks[i - 1]) * tick_seconds;
    EXPECT_NEAR(onsets_[i] - onsets_[i - 1], expected, 0.02 * expected) << "onset " << i;
  }
}

TEST_F(ScrplayPlayback, SongRestartsThirtyTicksAfterItsEnd) {
  const std::vector<SongNote>& melody = test_melody();
  size_t last = melody.size() - 1;
  ASSERT_GT(onsets_.size(), last + 1);
  // From the end (read at the last note's tick) to the stream's restart,
  // then on to the first note of the melody.
  double expected = (loop_gap_ticks + melody.front().tick) * tick_seconds;
  EXPECT_NEAR(onsets_[last + 1] - onsets_[last], expected, 0.02 * expected);
}

TEST_F(ScrplayPlayback, NotesSoundAtTheirPitch) {
  const std::vector<SongNote>& melody = test_melody();
  ASSERT_GE(onsets_.size(), melody.size());
  for (size_t i = 0; i < melody.size(); ++i) {
    // The held part of the note, clear of its start and its release.
    double length = melody[i].duration * tick_seconds - 0.04;
    double pitch = measure_pitch(run_.capture, onsets_[i] + 0.02, length);
    EXPECT_NEAR(cents(pitch, test_support::note_frequency(melody[i].note)), 0, 5)
        << "note " << int(melody[i].note) << " measured " << pitch << " Hz";
  }
}

}  // namespace

#ifdef SCR_SCRTOOL
namespace {

// The host's scrplay, rendered by scrtool, against the DOSBox capture:
// the same notes at the same times once the first onsets are aligned, at
// the same pitches.
TEST_F(ScrplayPlayback, HostRenderingHasTheSameNotesAtTheSameTimes) {
  std::filesystem::path wav = run_.drive_c.parent_path() / "playback_host.wav";
  std::string command = std::string("\"") + SCR_SCRTOOL + "\" render \"" +
                        (run_.drive_c / "canon2.scr").string() + "\" \"" + wav.string() +
                        "\" --seconds 10 > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Capture host = load_sound_file(wav);
  std::vector<double> host_onsets = find_onsets(host);
  size_t count = melody_onset_ticks(2).size();
  ASSERT_GE(host_onsets.size(), count);
  ASSERT_GE(onsets_.size(), count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_NEAR(host_onsets[i] - host_onsets[0], onsets_[i] - onsets_[0], 0.020) << "onset " << i;
  }
  const std::vector<SongNote>& melody = test_melody();
  for (size_t i = 0; i < melody.size(); ++i) {
    double length = melody[i].duration * tick_seconds - 0.04;
    double on_host = measure_pitch(host, host_onsets[i] + 0.02, length);
    double in_dosbox = measure_pitch(run_.capture, onsets_[i] + 0.02, length);
    EXPECT_NEAR(cents(on_host, in_dosbox), 0, 5) << "note " << int(melody[i].note);
  }
}

}  // namespace
#endif
