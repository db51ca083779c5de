// A damaged song cannot freeze the machine: 9,900 instrument changes at
// one tick, which once made 108,900 register writes inside one timer
// interrupt. In one DOSBox session SCRPLAY.COM plays that song (a held
// tone, then the changes) while TICKWAIT counts 182 BIOS ticks (10 s),
// then the same tone without the changes, each time followed by a run
// with a silent song that ends the tone. The tone lasts as long as the
// wait in both: the wait takes its 10 s, and the BIOS clock loses no
// ticks to the damaged song.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "songdata/song_writer.h"
#include "tests/dos/capture_analysis.h"
#include "tests/dos/dos_programs.h"
#include "tests/dos/dosbox_suite.h"

namespace {

constexpr long wait_ticks = 182;
constexpr double bios_tick_seconds = 65536 / 1193182.0;
constexpr int changes = 9900;
// The runs, in order.
const char* const folders[] = {"DAMAGED", "SILENT1", "CLEAN", "SILENT2"};

// Voice 0 holds A 440 for ever; the damaged song then changes voice 1's
// instrument until it has made `changes` changes in all, at tick 0.
std::vector<uint8_t> tone_song(bool damaged) {
  std::vector<std::vector<uint8_t>> events = {ev_instrument(0, 0), ev_note(0, 69, 0)};
  for (int i = 1; damaged && i < changes; ++i) events.push_back(ev_instrument(1, 0));
  events.push_back(ev_end());
  return song_image(0, {sine_instrument(0, 15)}, events);
}

class ScrplayBoundedWork : public DosboxSuite<ScrplayBoundedWork> {
 protected:
  static void SetUpTestSuite() {
    run_ = run_session("bounded", 90, layout, [](const SessionRun& run) {
      spans_ = find_sound_spans(run.capture, 0.3);
      lost_blocks_ = 0;
      for (double t : find_dropouts(run.capture)) {
        // The silence that ends a span begins a few milliseconds before
        // its measured end.
        for (const SoundSpan& span : spans_) lost_blocks_ += t > span.start && t < span.end - 0.05;
      }
      return lost_blocks_ == 0;
    });
  }

  static std::vector<std::string> layout(const std::filesystem::path& drive_c) {
    install_programs(drive_c, {"TICKWAIT"});
    for (const char* folder : folders) std::filesystem::create_directory(drive_c / folder);
    write_bytes(drive_c / "DAMAGED" / "canon2.scr", tone_song(true));
    write_bytes(drive_c / "CLEAN" / "canon2.scr", tone_song(false));
    for (const char* silent : {"SILENT1", "SILENT2"}) {
      write_bytes(drive_c / silent / "canon2.scr", song_image(0, {}, {ev_end()}));
    }
    std::vector<std::string> commands;
    auto run_in = [&](const std::string& folder, long wait, const std::string& report) {
      for (const std::string& line : scrplay_in(folder)) commands.push_back(line);
      commands.push_back("\\TICKWAIT " + std::to_string(wait) + " > " + report);
    };
    run_in("DAMAGED", wait_ticks, "WAIT.TXT");
    run_in("SILENT1", 18, "NUL");
    run_in("CLEAN", wait_ticks, "WAIT.TXT");
    run_in("SILENT2", 9, "NUL");
    return commands;
  }

  void SetUp() override {
    DosboxSuite::SetUp();
    ASSERT_EQ(lost_blocks_, 0) << "DOSBox fell behind: the capture has gaps";
    ASSERT_EQ(spans_.size(), 2u) << "the tone, twice";
  }

  // BIOS ticks that the wait counted while the tone of `folder` sounded.
  static long counted(const char* folder) {
    std::vector<long> ticks =
        report_numbers(read_text(run_.drive_c / folder / "WAIT.TXT"), "ticks");
    return ticks.size() == 2 ? ticks[1] - ticks[0] : -1;
  }

  static inline std::vector<SoundSpan> spans_;
  static inline int lost_blocks_ = 0;
};

TEST_F(ScrplayBoundedWork, EveryRunLoadsAndEndsWith0) {
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(read_text(run_.drive_c / folder / "OUT.TXT"), "");
    EXPECT_EQ(trimmed(read_text(run_.drive_c / folder / "EL.TXT")), "0");
  }
}

TEST_F(ScrplayBoundedWork, WaitOf182TicksTakesTenSecondsUnderTheDamagedSong) {
  double heard = spans_[0].end - spans_[0].start;
  std::fprintf(stderr, "damaged song: tone %.3f s for %ld BIOS ticks\n", heard, counted("DAMAGED"));
  EXPECT_NEAR(heard, 10.0, 0.5);
}

TEST_F(ScrplayBoundedWork, BiosClockKeepsItsTicksAsWithACleanSong) {
  ASSERT_GE(counted("DAMAGED"), wait_ticks);
  ASSERT_GE(counted("CLEAN"), wait_ticks);
  // Ticks of the emulated time the tone lasted, beyond those the BIOS counted.
  double damaged = (spans_[0].end - spans_[0].start) / bios_tick_seconds - counted("DAMAGED");
  double clean = (spans_[1].end - spans_[1].start) / bios_tick_seconds - counted("CLEAN");
  std::fprintf(stderr, "ticks beyond the count: damaged %.2f, clean %.2f\n", damaged, clean);
  EXPECT_NEAR(damaged, clean, 1.0);
}

}  // namespace
