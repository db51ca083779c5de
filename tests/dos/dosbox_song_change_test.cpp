// Running SCRPLAY.COM again changes the song: in one DOSBox session it
// starts song A, is run once more where there is no canon2.scr (A plays
// on, nothing changes), then where canon2.scr is song B. The capture must
// switch from A's notes to B's at the third run and hold B's tick grid
// with nothing of A left; memory and vectors stay as after the first run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/dos/capture_analysis.h"
#include "tests/dos/dos_programs.h"
#include "tests/dos/dosbox_suite.h"
#include "tests/dos/test_song.h"
#include "tests/support/note_frequency.h"

namespace {

constexpr double bios_tick_seconds = 65536 / 1193182.0;
// BIOS ticks the foreground waits after each run.
constexpr long first_wait = 8, failed_wait = 20, second_wait = 70;

// A note every two ticks, a tick long, cycling through `pitches`.
std::vector<SongNote> tune(int first_tick, int count, const std::vector<uint8_t>& pitches) {
  std::vector<SongNote> notes;
  for (int i = 0; i < count; ++i) {
    notes.push_back({first_tick + 2 * i, 0, pitches[static_cast<size_t>(i) % pitches.size()], 1});
  }
  return notes;
}

// Song A would go on for 60 ticks (10 s), far past the change; B's pitches
// are all at least a semitone from A's.
const std::vector<SongNote> tune_a = tune(2, 30, {69, 57, 76, 64, 72});
const std::vector<SongNote> tune_b = tune(1, 20, {67, 60, 74, 62, 71});

int nearest_note(double frequency) {
  return static_cast<int>(
      std::lround(test_support::A440_NOTE + 12 * std::log2(frequency / test_support::A440_HZ)));
}

struct HeardNote {
  double time;
  int note;
};

class ScrplaySongChange : public DosboxSuite<ScrplaySongChange> {
 protected:
  static void SetUpTestSuite() {
    run_ = run_session("songchange", 60, layout, [](const SessionRun& run) {
      heard_.clear();
      for (double t : find_onsets(run.capture)) {
        heard_.push_back({t, nearest_note(measure_pitch(run.capture, t + 0.02, 0.1))});
      }
      // The change leaves the drone out for up to a BIOS tick, between the
      // new song's reset and its first tick: no lost block.
      lost_blocks_ = 0;
      size_t first_b = first_of_b();
      for (double t : find_dropouts(run.capture)) {
        bool at_change =
            first_b < heard_.size() && t > heard_[first_b].time - 0.35 && t < heard_[first_b].time;
        if (!at_change) ++lost_blocks_;
      }
      return lost_blocks_ == 0;
    });
  }

  static std::vector<std::string> layout(const std::filesystem::path& drive_c) {
    install_programs(drive_c, {"MEMINFO", "TICKWAIT"});
    for (const char* folder : {"A", "NONE", "B"})
      std::filesystem::create_directory(drive_c / folder);
    write_bytes(drive_c / "A" / "canon2.scr", song_over_drone(tune_a));
    write_bytes(drive_c / "B" / "canon2.scr", song_over_drone(tune_b));
    std::vector<std::string> commands;
    auto run_in = [&](const std::string& folder, long wait, const std::string& report) {
      for (const std::string& line : scrplay_in(folder)) commands.push_back(line);
      commands.push_back("\\TICKWAIT " + std::to_string(wait) + " > \\" + report);
      commands.push_back("\\MEMINFO > MEM.TXT");
    };
    run_in("A", first_wait, "W1.TXT");
    run_in("NONE", failed_wait, "W2.TXT");
    run_in("B", second_wait, "W3.TXT");
    return commands;
  }

  void SetUp() override {
    DosboxSuite::SetUp();
    ASSERT_EQ(lost_blocks_, 0) << "DOSBox fell behind: the capture has gaps";
  }

  // The first heard note that is one of B's.
  static size_t first_of_b() {
    for (size_t i = 0; i < heard_.size(); ++i) {
      for (const SongNote& n : tune_b) {
        if (heard_[i].note == n.note) return i;
      }
    }
    return heard_.size();
  }

  static std::vector<long> report(const std::string& name, const std::string& key) {
    return report_numbers(text(name), key);
  }

  static inline std::vector<HeardNote> heard_;
  static inline int lost_blocks_ = 0;
};

TEST_F(ScrplaySongChange, EachRunPrintsAndEndsAsItShould) {
  EXPECT_EQ(text("A/OUT.TXT"), "");
  EXPECT_EQ(trimmed(text("A/EL.TXT")), "0");
  EXPECT_EQ(text("NONE/OUT.TXT"), "Couldn't load song.\r\n");
  EXPECT_EQ(trimmed(text("NONE/EL.TXT")), "255");
  EXPECT_EQ(text("B/OUT.TXT"), "");
  EXPECT_EQ(trimmed(text("B/EL.TXT")), "0");
}

TEST_F(ScrplaySongChange, LaterRunsKeepNoMemoryAndTakeNoVector) {
  MemoryReport first = parse_meminfo(text("A/MEM.TXT"));
  ASSERT_GT(first.free_paragraphs, 0);
  ASSERT_EQ(first.vectors.size(), 256u);
  for (const char* folder : {"NONE", "B"}) {
    SCOPED_TRACE(folder);
    MemoryReport later = parse_meminfo(read_text(run_.drive_c / folder / "MEM.TXT"));
    EXPECT_EQ(later.free_paragraphs, first.free_paragraphs);
    EXPECT_EQ(later.vectors, first.vectors);
    int resident = 0;
    for (const MemoryBlock& b : later.blocks) resident += b.name == "SCRPLAY";
    EXPECT_EQ(resident, 1);
  }
}

// Every version must find every other's control block: it stays right
// after the image's first jump.
TEST_F(ScrplaySongChange, ControlBlockStaysAtItsFixedOffset) {
  EXPECT_EQ(scrplay_symbols()["dos_resident_block"], 0x104u);
}

TEST_F(ScrplaySongChange, FirstSongPlaysOnThroughTheFailedRun) {
  size_t first_b = first_of_b();
  ASSERT_GE(first_b, 3u);
  ASSERT_LE(first_b, tune_a.size());
  for (size_t i = 0; i < first_b; ++i) {
    EXPECT_EQ(heard_[i].note, tune_a[i].note) << "note " << i;
    double expected = (tune_a[i].tick - tune_a[0].tick) * tick_seconds;
    EXPECT_NEAR(heard_[i].time - heard_[0].time, expected, 0.01 + 0.01 * expected) << "note " << i;
  }
  // A's first note is 6 BIOS ticks into A, which began about when the
  // first TICKWAIT did; the failed run was over when the second began.
  std::vector<long> w1 = report("W1.TXT", "ticks"), w2 = report("W2.TXT", "ticks");
  ASSERT_EQ(w1.size(), 2u);
  ASSERT_EQ(w2.size(), 2u);
  double failed_run = heard_[0].time + (w2[0] - w1[0] - 3 * tune_a[0].tick) * bios_tick_seconds;
  int after = 0;
  for (size_t i = 0; i < first_b; ++i) after += heard_[i].time > failed_run + bios_tick_seconds;
  EXPECT_GE(after, 2) << "A's notes after the failed run";
}

TEST_F(ScrplaySongChange, SecondSongTakesOverAtTheThirdRunOnItsOwnGrid) {
  size_t first_b = first_of_b();
  ASSERT_LT(first_b, heard_.size());
  // Where the third run came, reckoned in BIOS ticks from A's first note:
  // after the second TICKWAIT, and what came between the first and the
  // second (the failed run and MEMINFO) once more.
  std::vector<long> w1 = report("W1.TXT", "ticks"), w2 = report("W2.TXT", "ticks");
  ASSERT_EQ(w1.size(), 2u);
  ASSERT_EQ(w2.size(), 2u);
  double change =
      heard_[0].time + (w2[1] + (w2[0] - w1[1]) - w1[0] - 3 * tune_a[0].tick) * bios_tick_seconds;
  // B's first tick comes with the next timer interrupt, its first note
  // three BIOS ticks a song tick after that.
  double expected = change + (0.5 + 3 * tune_b[0].tick) * bios_tick_seconds;
  EXPECT_NEAR(heard_[first_b].time, expected, 2 * bios_tick_seconds);

  const size_t heard_b = heard_.size() - first_b;
  // All of B's notes that fit before the session ended, each one heard.
  const double b_seconds = run_.capture.seconds() - heard_[first_b].time;
  EXPECT_GE(heard_b, static_cast<size_t>(b_seconds / (2 * tick_seconds)) - 1);
  ASSERT_LE(heard_b, tune_b.size());
  for (size_t j = 0; j < heard_b; ++j) {
    const HeardNote& h = heard_[first_b + j];
    EXPECT_EQ(h.note, tune_b[j].note) << "B's note " << j << ": nothing of A";
    double expected_gap = (tune_b[j].tick - tune_b[0].tick) * tick_seconds;
    EXPECT_NEAR(h.time - heard_[first_b].time, expected_gap, 0.01 + 0.01 * expected_gap)
        << "B's note " << j;
  }
}

TEST_F(ScrplaySongChange, SecondSongSoundsAtItsPitchThroughEachNote) {
  size_t first_b = first_of_b();
  ASSERT_LT(first_b, heard_.size());
  for (size_t j = 0; first_b + j < heard_.size() && j < tune_b.size(); ++j) {
    // The held part of the note, clear of its start and its release.
    double pitch =
        measure_pitch(run_.capture, heard_[first_b + j].time + 0.02, tick_seconds - 0.04);
    EXPECT_NEAR(cents(pitch, test_support::note_frequency(tune_b[j].note)), 0, 5)
        << "B's note " << j;
  }
}

}  // namespace
