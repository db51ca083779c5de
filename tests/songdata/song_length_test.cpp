// Length of a pass worked out from the song image, against the sequencer's
// reading rules.
#include "songdata/song_length.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "platform/host/host_platform.h"
#include "player/sequencer.h"
#include "songdata/song_format.h"
#include "tests/support/case_name.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A melodic song with no instruments and the given event stream.
Bytes song(const Bytes& stream) {
  // The two zero bytes are the header of an empty instrument table, so the stream begins at offset
  // 2. With one instrument, its 28-byte record would stand between header and stream, as in
  // notes_and_instruments_take_no_time.
  Bytes image(2 + stream.size(), 0);
  std::copy(stream.begin(), stream.end(), image.begin() + 2);
  return image;
}

struct LengthCase {
  const char* name;
  Bytes image;
  // Ticks to wait after the end event before the song starts over. Zero plays it once and gives a
  // pass of 0 ticks; a negative gap counts as one tick.
  int16_t gap;
  // Counted from 1, the tick on which the end event is read: waits of 5 and 256 (low byte first)
  // put it on tick 262. For a stream that stalls, it is the tick of the stall.
  uint64_t end_tick;
  bool reaches_end;
  // For a gap of at least one tick this is end_tick + gap - 1, so 262 with a gap of 30 gives 291.
  uint64_t pass_ticks;
};

// Two tests use this suite, so each case checks the computed length and also runs through the
// sequencer.
class SongLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SongLengthTest, MatchesReadingRules) {
  const LengthCase& c = GetParam();
  const SongLength length = song_length(c.image.data(), c.image.size(), c.gap);
  EXPECT_EQ(length.end_tick, c.end_tick);
  EXPECT_EQ(length.reaches_end, c.reaches_end);
  EXPECT_EQ(length.pass_ticks, c.pass_ticks);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SongLengthTest,
    ::testing::Values(
        LengthCase{"only_end", song({EV_END}), 30, 1, true, 30},
        LengthCase{"only_end_play_once", song({EV_END}), 0, 1, true, 0},
        LengthCase{"waits_add_up", song({EV_WAIT, 5, 0, EV_WAIT, 0, 1, EV_END}), 30, 262, true, 291},
        LengthCase{"zero_wait_does_not_stop", song({EV_WAIT, 0, 0, EV_NOTE, 0, 69, 4, 0, EV_END}), 30, 1, true, 30},
        LengthCase{"negative_wait_is_one_tick", song({EV_WAIT, 0, 0x80, EV_WAIT, 0xFF, 0xFF, EV_END}), 30, 3, true, 32},
        LengthCase{"largest_wait", song({EV_WAIT, 0xFF, 0x7F, EV_END}), 30, 32768, true, 32797},
        LengthCase{"negative_gap_restarts_next_tick", song({EV_WAIT, 2, 0, EV_END}), -5, 3, true, 3},
        LengthCase{"notes_and_instruments_take_no_time",
                   Bytes{0, 1, /* record */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         EV_INSTRUMENT, 0, 0, EV_NOTE, 0, 60, 9, 0, EV_WAIT, 9, 0, EV_END},
                   30, 10, true, 39},
        LengthCase{"missing_end_is_end", song({EV_WAIT, 4, 0}), 30, 5, true, 34},
        LengthCase{"cut_off_wait_is_end", song({EV_WAIT, 4, 0, EV_WAIT, 7}), 30, 5, true, 34},
        LengthCase{"unknown_code_stalls", song({EV_WAIT, 6, 0, 0x09, EV_END}), 30, 7, false, 36},
        LengthCase{"table_past_image_is_empty_song", Bytes{0, 3, EV_WAIT, 9, 0}, 30, 1, true, 30},
        LengthCase{"no_header", Bytes{}, 30, 1, true, 30}), test_support::CaseName());
// clang-format on

// The real sequencer, ticked once per call (divisor 1): the first tick
// that leaves it at the stream's start with the gap to wait is the one that
// read the end event.
TEST_P(SongLengthTest, AgreesWithTheSequencer) {
  const LengthCase& c = GetParam();
  // Stands in for the case's own gap, which may be zero or negative and would leave no clear mark.
  // The tick of the end event does not depend on the gap.
  constexpr int16_t MARK_GAP = 12345;
  // data() of an empty vector may be null, so the sequencer gets the address of a real byte with a
  // length of 0.
  const uint8_t no_bytes = 0;
  host::reset();
  song_start(c.image.empty() ? &no_bytes : c.image.data(), uint16_t(c.image.size()), 1, MARK_GAP);
  uint64_t end_read = 0;
  // The 50 spare ticks let a late end show up as a wrong tick, and they bound the loop for a
  // stream that stalls. Ticks start at 1, so 0 can mean that no end was read.
  for (uint64_t tick = 1; tick <= c.end_tick + 50 && end_read == 0; ++tick) {
    song_tick();
    // Both conditions are needed: the pointer is also at the stream's start before the first
    // event, and a long wait such as 32767 counts down through the mark's value.
    if (song_state.event_ptr == song_state.stream_ptr && song_state.wait_count == MARK_GAP)
      end_read = tick;
  }
  if (c.reaches_end) {
    EXPECT_EQ(end_read, c.end_tick);
  } else {
    EXPECT_EQ(end_read, 0u) << "a stalled stream never reaches its end";
  }
}

TEST(SongLength, InterruptsPerPassFollowTheDivisor) {
  const Bytes image = song({EV_WAIT, 10, 0, EV_END});
  const SongLength length = song_length(image.data(), image.size(), 30);
  // The end is read on tick 11, so a pass is 11 + 30 - 1 = 40 ticks, or 120 interrupts at divisor
  // 3. A divisor of 0 counts as 1.
  EXPECT_EQ(pass_interrupts(length, 3), 120u);
  EXPECT_EQ(pass_interrupts(length, 1), 40u);
  EXPECT_EQ(pass_interrupts(length, 0), 40u);
}

// A stream of `count` copies of `event`.
Bytes repeated(const Bytes& event, int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), event.begin(), event.end());
  return out;
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct HeldCase {
  const char* name;
  Bytes stream;
  // Calls beyond the first that ticks need when they hold more events than one call handles,
  // summed over the pass. Thirty instrument changes and the end take three calls, so 2 are held.
  uint64_t held_calls;
};

class HeldCallsTest : public ::testing::TestWithParam<HeldCase> {};

// The real sequencer at the player's divisor: the end event is read at the
// call that the ticks before it and the held calls make.
TEST_P(HeldCallsTest, AgreeWithTheSequencer) {
  const HeldCase& c = GetParam();
  const Bytes image = song(c.stream);
  const SongLength length = song_length(image.data(), image.size(), 30);
  EXPECT_EQ(length.held_calls, c.held_calls);
  constexpr int16_t DIVISOR = 3, MARK_GAP = 12345;
  host::reset();
  song_start(image.data(), uint16_t(image.size()), DIVISOR, MARK_GAP);
  uint64_t end_read = 0;
  // The ends in the table come within a dozen calls; the limit only stops a run that never reads
  // one, which then fails with 0.
  for (uint64_t call = 1; call <= 1000 && end_read == 0; ++call) {
    song_tick();
    if (song_state.event_ptr == song_state.stream_ptr && song_state.wait_count == MARK_GAP)
      end_read = call;
  }
  // Each earlier tick takes DIVISOR calls, and the last tick's events start on its first call. In
  // notes_held_at_a_later_tick the end is on tick 4 with one held call: 3 * 3 + 1 + 1 = call 11.
  EXPECT_EQ(end_read, (length.end_tick - 1) * DIVISOR + 1 + length.held_calls);
  // Held calls are added once, not multiplied by the divisor: 33 ticks at divisor 3 with one held
  // call make 100 interrupts.
  EXPECT_EQ(pass_interrupts(length, DIVISOR), (length.pass_ticks * DIVISOR) + c.held_calls);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldCallsTest,
    ::testing::Values(
        HeldCase{"converted_tick_fits_one_call", joined({repeated({EV_INSTRUMENT, 0, 0}, 11), repeated({EV_NOTE, 0, 60, 1, 0}, 11), {EV_WAIT, 1, 0, EV_END}}), 0},
        HeldCase{"instrument_changes_take_three_calls", joined({repeated({EV_INSTRUMENT, 0, 0}, 30), {EV_END}}), 2},
        HeldCase{"notes_held_at_a_later_tick", joined({{EV_WAIT, 2, 0}, repeated({EV_NOTE, 1, 60, 1, 0}, 12), {EV_WAIT, 1, 0, EV_END}}), 1},
        HeldCase{"zero_waits_count_as_events", joined({repeated({EV_WAIT, 0, 0}, 24), {EV_END}}), 1},
        HeldCase{"each_tick_has_its_own_budget", joined({repeated({EV_NOTE, 2, 60, 1, 0}, 12), {EV_WAIT, 1, 0}, repeated({EV_NOTE, 2, 60, 1, 0}, 12), {EV_END}}), 2}),
    test_support::CaseName());
// clang-format on

}  // namespace
