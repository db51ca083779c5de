// The song machine's state is what a VGM loop point rests on: wherever two
// moments of one run have equal states, the register writes from there on
// must be the same, and a song that repeats must show equal states exactly
// a pass apart. Each song puts another part of the state across the
// restart: a note still sounding, a tick held back by the per-call budget,
// percussion keys, notes never released, a wait read as negative.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/song_machine.h"
#include "songdata/song_writer.h"
#include "songtime/song_time.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One register write of a timer call, its time counted from the call's
// interrupt.
struct CallWrite {
  uint64_t after;
  uint8_t reg;
  uint8_t value;
  bool operator==(const CallWrite&) const = default;
};
using CallWrites = std::vector<CallWrite>;

struct StateCase {
  const char* name;
  Bytes song;
  // Timer calls from the first events of one pass to those of the next:
  // three per tick at the player's divisor, plus one for each call that
  // goes on with a tick the budget held back.
  uint64_t pass_calls;
};

// A first tick of 11 instrument changes and 19 notes: the first call
// performs 11 of each, the next the other 8 notes and the wait.
Bytes held_back_tick() {
  Bytes tick;
  for (uint8_t v = 0; v < SONG_VOICES; ++v) {
    const Bytes e = ev_instrument(v, 0);
    tick.insert(tick.end(), e.begin(), e.end());
  }
  for (int i = 0; i < 19; ++i) {
    const Bytes e = ev_note(uint8_t(i % SONG_VOICES), uint8_t(50 + i), 3);
    tick.insert(tick.end(), e.begin(), e.end());
  }
  return tick;
}

const InstrumentRecord SINE = sine_instrument(0, 4);

// clang-format off
const StateCase CASES[] = {
    {"plain", song_image(0, {SINE}, {ev_instrument(0, 0), ev_note(0, 60, 2), ev_wait(4),
                                     ev_note(0, 62, 2), ev_wait(4), ev_end()}), (8 + 30) * 3},
    {"note_outlasts_the_pass", song_image(0, {SINE}, {ev_instrument(0, 0), ev_note(0, 60, 60),
                                                      ev_wait(8), ev_end()}), (8 + 30) * 3},
    {"tick_held_back_by_the_budget", song_image(0, {SINE}, {held_back_tick(), ev_wait(8),
                                                            ev_end()}), (8 + 30) * 3 + 1},
    {"percussion_keys", song_image(1, {SINE}, {ev_instrument(6, 0), ev_instrument(8, 0),
                                               ev_note(6, 40, 50), ev_note(7, 60, 1),
                                               ev_note(8, 50, 2), ev_note(9, 70, 3),
                                               ev_note(10, 80, 4), ev_wait(5), ev_note(8, 52, 2),
                                               ev_wait(3), ev_end()}), (8 + 30) * 3},
    {"unreleased_notes_and_negative_wait", song_image(0, {SINE}, {ev_note(0, 60, 0),
                                                                  ev_note(1, 62, 40000), ev_wait(0),
                                                                  ev_note(2, 64, 5), ev_wait(40000),
                                                                  ev_note(3, 66, 3), ev_wait(2),
                                                                  ev_end()}), (3 + 30) * 3},
};
// clang-format on

class MachineStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(MachineStateTest, EqualStatesMakeTheSameWritesAndRecurEachPass) {
  const StateCase& c = GetParam();
  test_support::TempDir dir;
  ASSERT_TRUE(test_support::write_bytes(dir.file("song.scr"), c.song));
  machine::SongMachine machine(false);
  machine.port().keep_register_writes(true);
  ASSERT_TRUE(machine.start_song(dir.file("song.scr").c_str()));

  // After[k]: the state once timer call k + 1 is done; writes[k]: that
  // call's writes. Four passes and a little.
  const uint64_t calls = 4 * c.pass_calls + 10;
  std::vector<machine::MachineState> after;
  std::vector<CallWrites> writes;
  for (uint64_t k = 1; k <= calls; ++k) {
    const uint64_t at = songtime::interrupt_cycles(k);
    machine.port().clear_register_writes();
    machine.run_to_cycle(at);
    CallWrites call;
    for (const host::RegisterWrite& w : machine.port().register_writes())
      call.push_back({w.time - at, w.reg, w.value});
    writes.push_back(call);
    after.push_back(machine.state());
  }

  size_t recurrences = 0;
  for (size_t k = 0; k < after.size(); ++k) {
    for (size_t j = 0; j < k; ++j) {
      if (!(after[j] == after[k])) continue;
      ++recurrences;
      ASSERT_EQ((k - j) % c.pass_calls, 0u)
          << "equal states after calls " << j + 1 << " and " << k + 1 << ", not whole passes apart";
      for (size_t i = 1; k + i < after.size(); ++i)
        ASSERT_EQ(writes[j + i], writes[k + i])
            << "equal states after calls " << j + 1 << " and " << k + 1 << ", but call " << i
            << " after them writes differently";
    }
  }
  // From the second pass on, each state comes back one pass later.
  EXPECT_GE(recurrences, 2 * c.pass_calls);
  EXPECT_TRUE(after[c.pass_calls - 1] == after[2 * c.pass_calls - 1])
      << "the states at the starts of the second and third passes differ";
}

INSTANTIATE_TEST_SUITE_P(Songs, MachineStateTest, ::testing::ValuesIn(CASES),
                         test_support::CaseName());

}  // namespace
