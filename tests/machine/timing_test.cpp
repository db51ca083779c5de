// The song keeps the timer's time: every note starts at its sequencer tick,
// a whole number of 3 x 65,536 timer periods after the first, over more
// than ten minutes of looping music, and each pass restarts 30 ticks after
// its end event. Checked on the register writes' bus times and, for the
// whole time, on the chip's output itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "audio/resampler.h"
#include "chip/chip_rate.h"
#include "fmdriver/fm_driver.h"
#include "machine/song_machine.h"
#include "platform/host/host_platform.h"
#include "songtime/song_time.h"
#include "tests/support/case_name.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;

uint64_t tick_time(uint64_t tick) { return songtime::interrupt_cycles(1 + 3 * (tick - 1)); }

struct Onset {
  uint64_t tick;  // sequencer tick within the pass, 1 = the first
  uint8_t voice;
};

// A song with notes on three voices at uneven waits; each note lasts one
// tick, so every voice is silent before its next note. Fills `onsets` and
// returns the tick of the end event.
Bytes uneven_song(std::vector<Onset>& onsets, uint64_t& end_tick) {
  std::vector<Bytes> events{ev_instrument(0, 0), ev_instrument(1, 0), ev_instrument(2, 0)};
  const uint16_t waits[] = {2, 3, 5, 7, 4};
  uint64_t tick = 1;
  for (int i = 0; i < 40; ++i) {
    const uint8_t voice = uint8_t(i % 3);
    events.push_back(ev_note(voice, uint8_t(48 + (i * 5) % 36), 1));
    onsets.push_back({tick, voice});
    const uint16_t w = waits[i % 5];
    events.push_back(ev_wait(w));
    tick += w;
  }
  events.push_back(ev_end());
  end_tick = tick;
  return song_image(0, {sine_instrument()}, events);
}

struct KeyOn {
  uint64_t when;
  uint8_t voice;
};

std::vector<KeyOn> key_ons(const std::vector<host::RegisterWrite>& log) {
  std::vector<KeyOn> out;
  for (const host::RegisterWrite& w : log)
    if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20))
      out.push_back({w.time, uint8_t(w.reg - 0xB0)});
  return out;
}

// Bus time the handler may take before a key-on within its tick: the
// writes of one tick (at most the first tick's three instruments, a
// note-off and a note-on), 43 port accesses each.
constexpr uint64_t HANDLER_SLACK = (3 * 11 + 3) * 43 * host::PORT_ACCESS_CYCLES;

// Onsets in the chip's output: the first loud sample after a stretch of
// quiet long enough that the previous note has died away.
class OnsetFinder {
 public:
  void feed(const int16_t* x, size_t n) {
    for (size_t i = 0; i < n; ++i, ++position_) {
      if (std::abs(x[i]) < LOUD) {
        ++quiet_;
        continue;
      }
      if (quiet_ >= QUIET_RUN) onsets_.push_back(position_);
      quiet_ = 0;
    }
  }
  const std::vector<uint64_t>& onsets() const { return onsets_; }

 private:
  static constexpr int LOUD = 200;
  static constexpr uint64_t QUIET_RUN = 1000;  // 20 ms
  uint64_t position_ = 0;
  uint64_t quiet_ = QUIET_RUN;
  std::vector<uint64_t> onsets_;
};

TEST(SongTiming, OnsetsStayOnTheTickGridForTenMinutes) {
  std::vector<Onset> onsets;
  uint64_t end_tick = 0;
  TempDir dir;
  write_bytes(dir.file("canon2.scr"), uneven_song(onsets, end_tick));
  const uint64_t pass = end_tick - 1 + 30;

  machine::SongMachine machine(true);
  machine.port().keep_register_writes(true);
  ASSERT_TRUE(machine.start_song(dir.file("canon2.scr").c_str()));
  const uint64_t minutes = 11;
  const uint64_t total = uint64_t(double(minutes * 60) * chip::SAMPLE_RATE);
  OnsetFinder finder;
  std::vector<int16_t> block(8192);
  while (machine.samples() < total) {
    const size_t n = size_t(std::min<uint64_t>(block.size(), total - machine.samples()));
    machine.render(block.data(), n);
    finder.feed(block.data(), n);
  }
  const uint64_t rendered = total * host::OPL_SAMPLE_CYCLES;
  const std::vector<KeyOn> heard = key_ons(machine.port().register_writes());

  // Every onset expected in the time rendered, in order, pass after pass.
  std::vector<Onset> expected;
  for (uint64_t p = 0;; ++p) {
    bool any = false;
    for (const Onset& o : onsets) {
      const uint64_t tick = 1 + p * pass + (o.tick - 1);
      if (tick_time(tick) + HANDLER_SLACK < rendered) {
        expected.push_back({tick, o.voice});
        any = true;
      }
    }
    if (!any) break;
  }
  ASSERT_GT(expected.back().tick * 3 * 65536 / 1193182, 600u) << "covers ten minutes";
  ASSERT_EQ(heard.size(), expected.size());
  for (size_t i = 0; i < heard.size(); ++i) {
    const uint64_t at = tick_time(expected[i].tick);
    ASSERT_EQ(heard[i].voice, expected[i].voice) << i;
    ASSERT_GE(heard[i].when, at) << "onset " << i << " at tick " << expected[i].tick;
    ASSERT_LT(heard[i].when, at + HANDLER_SLACK)
        << "onset " << i << " at tick " << expected[i].tick;
  }
  // The second pass's first note: 30 ticks after the end event's tick.
  EXPECT_EQ(expected[onsets.size()].tick, end_tick + 30);

  // The sound follows the writes: each note is heard from its key-on
  // sample on (within 1 ms), never before, and nothing else starts.
  const std::vector<uint64_t>& sounded = finder.onsets();
  ASSERT_EQ(sounded.size(), heard.size());
  for (size_t i = 0; i < heard.size(); ++i) {
    const uint64_t sample = heard[i].when / host::OPL_SAMPLE_CYCLES;
    ASSERT_GE(sounded[i], sample) << "onset " << i;
    ASSERT_LE(sounded[i], sample + 50) << "onset " << i;
  }
}

struct DetectCase {
  const char* name;
  int bus;  // 0 nothing, 1 the tap alone, 2 the chip behind the tap
  uint16_t expected;
};

class FmDetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(FmDetectTest, AnswersOnlyWithTheChip) {
  const DetectCase c = GetParam();
  if (c.bus == 0) {
    host::reset();
    EXPECT_EQ(fm_detect(), c.expected);
    return;
  }
  machine::SongMachine machine(c.bus == 2);
  EXPECT_EQ(fm_detect(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Buses, FmDetectTest,
                         ::testing::Values(DetectCase{"empty_bus", 0, 0},
                                           DetectCase{"tap_without_chip", 1, 0},
                                           DetectCase{"chip", 2, 1}),
                         test_support::CaseName());

}  // namespace
