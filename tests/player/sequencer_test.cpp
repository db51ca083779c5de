// The sequencer's timing, looping, draining and stopping, driven call by
// call and observed as the FM driver's register writes.
#include <gtest/gtest.h>

#include "tests/player/player_fixture.h"
#include "tests/support/case_name.h"

namespace {

using SequencerTest = PlayerTest;
// Word 60 is 689 + 3 * 1024 = 3761, or 0x0EB1. On voice 0 its key-on writes 0xB1 to 0xA0 and 0x2E
// to 0xB0, and its key-off writes 0x0E to 0xB0.
const uint16_t P60 = pitch_table[60];
const uint16_t P62 = pitch_table[62];

TEST_F(SequencerTest, StartResetsTheChipWithInterruptsDisabledAndEnablesThemAfter) {
  bool enabled_during_reset = false;
  // This callback replaces the fixture's log, so by_call stays empty here and the writes are
  // counted from the recorder.
  chip.on_register_write([&](const host::RegisterWrite&) {
    enabled_during_reset = enabled_during_reset || host::interrupts_enabled();
  });
  // Interrupts are off beforehand, so finding them on afterwards proves that the start turns them
  // on rather than restoring what it found.
  platform_disable_interrupts();
  start(song_image(1, {}, {ev_end()}), 3, 30);
  EXPECT_EQ(chip.register_writes().size(), 251u) << "rhythm flag selects the reset";
  EXPECT_FALSE(enabled_during_reset);
  EXPECT_TRUE(host::interrupts_enabled());
  EXPECT_EQ(song_playing(), 1u);
}

struct DivisorCase {
  const char* name;
  int16_t divisor;
  std::vector<int> ticks;
};

class DivisorTest : public PlayerTest, public ::testing::WithParamInterface<DivisorCase> {};

// Each tick plays one note and then waits one tick, and duration 0 means no key-offs, so the calls
// that write are the ticks themselves. The end is read on the fifth tick and writes nothing.
TEST_P(DivisorTest, FirstCallIsATickThenEveryDivisorthCall) {
  std::vector<Bytes> events;
  for (int i = 0; i < 4; ++i) {
    events.push_back(ev_note(i, 60, 0));
    events.push_back(ev_wait(1));
  }
  events.push_back(ev_end());
  start(song_image(0, {}, events), GetParam().divisor, 0);
  tick_to(12);
  EXPECT_EQ(calls_with_writes(), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Divisors, DivisorTest,
                         ::testing::Values(DivisorCase{"Divisor3", 3, {1, 4, 7, 10}},
                                           DivisorCase{"Divisor1", 1, {1, 2, 3, 4}},
                                           DivisorCase{"ZeroActsAs1", 0, {1, 2, 3, 4}},
                                           DivisorCase{"NegativeActsAs1", -32768, {1, 2, 3, 4}}),
                         test_support::CaseName());

struct DurationCase {
  const char* name;
  int duration;
  // The first tick is call 1, so a positive duration d gives call d + 1.
  int released_at;  // 0: never
};

class DurationTest : public PlayerTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(DurationTest, NoteIsReleasedAfterItsDurationOnlyIfPositive) {
  // The end follows the note at once with gap 0, so the release has to come from the countdown
  // that goes on after the stream has ended.
  start(song_image(0, {}, {ev_note(2, 60, GetParam().duration), ev_end()}), 1, 0);
  tick_to(6);
  EXPECT_EQ(at(1), melodic_on(2, P60));
  const std::vector<int> expected =
      GetParam().released_at ? std::vector<int>{1, GetParam().released_at} : std::vector<int>{1};
  EXPECT_EQ(calls_with_writes(), expected);
  if (GetParam().released_at) {
    EXPECT_EQ(at(GetParam().released_at), melodic_off(2, P60));
  }
}

INSTANTIATE_TEST_SUITE_P(Durations, DurationTest,
                         ::testing::Values(DurationCase{"OneTick", 1, 2},
                                           DurationCase{"FourTicks", 4, 5},
                                           DurationCase{"ZeroIsNeverReleased", 0, 0},
                                           DurationCase{"Duration32768IsNegative", 32768, 0},
                                           DurationCase{"Duration65535IsNegative", 65535, 0}),
                         test_support::CaseName());

TEST_F(SequencerTest, UnreleasedNotesDoNotHoldOffTheEndOfPlaying) {
  // As a signed 16-bit count 40000 is -25536, so neither note has a positive count for the second
  // tick to wait for.
  start(song_image(0, {}, {ev_note(0, 60, 0), ev_note(1, 60, 40000), ev_end()}), 1, 0);
  tick_to(1);
  EXPECT_EQ(song_state.song_ptr, nullptr);
  tick_to(2);
  EXPECT_EQ(song_playing(), 0u);
}

TEST_F(SequencerTest, KeyOffComesBeforeKeyOnAtTheSameTick) {
  start(song_image(0, {}, {ev_note(0, 60, 2), ev_wait(2), ev_note(0, 62, 2), ev_end()}), 1, 0);
  tick_to(3);
  // Both notes use voice 0, whose key bit lies in one register. In the opposite order the key-off
  // would silence the note just started.
  EXPECT_EQ(at(3), melodic_off(0, P60) + melodic_on(0, P62));
}

TEST_F(SequencerTest, VoicesReleasedAtOneTickGoInAscendingOrder) {
  // The notes are started on voice 3 and then 1, so ascending releases cannot come from the order
  // of the events.
  start(song_image(0, {}, {ev_note(3, 60, 1), ev_note(1, 62, 1), ev_end()}), 1, 0);
  tick_to(2);
  EXPECT_EQ(at(2), melodic_off(1, P62) + melodic_off(3, P60));
}

TEST_F(SequencerTest, NewNoteInASoundingVoiceOnlyRestartsItsCount) {
  start(song_image(0, {}, {ev_note(0, 60, 5), ev_wait(1), ev_note(0, 62, 3), ev_end()}), 1, 0);
  tick_to(8);
  EXPECT_EQ(at(2), melodic_on(0, P62));
  // The first note's five ticks would have run out at call 6. The second note sets the count to 3
  // at call 2, so the one release comes at call 5.
  EXPECT_EQ(calls_with_writes(), (std::vector<int>{1, 2, 5}));
}

struct WaitCase {
  const char* name;
  int wait;
  int next_read;
};

class WaitTest : public PlayerTest, public ::testing::WithParamInterface<WaitCase> {};

// The first tick is call 1, so a wait of w is followed by a read at call w + 1. For a wait of 0
// both notes share call 1 and their writes are compared together, in stream order. Waits from
// 32768 are negative as signed counts and last one tick.
TEST_P(WaitTest, EventsAfterAWaitAreReadThatManyTicksLater) {
  start(
      song_image(0, {}, {ev_note(0, 60, 0), ev_wait(GetParam().wait), ev_note(1, 60, 0), ev_end()}),
      1, 0);
  tick_to(8);
  if (GetParam().next_read == 1) {
    EXPECT_EQ(at(1), melodic_on(0, P60) + melodic_on(1, P60));
  } else {
    EXPECT_EQ(at(GetParam().next_read), melodic_on(1, P60));
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitTest,
                         ::testing::Values(WaitCase{"ZeroReadsOnTheSameTick", 0, 1},
                                           WaitCase{"Wait1", 1, 2}, WaitCase{"Wait5", 5, 6},
                                           WaitCase{"Wait32768IsOneTick", 32768, 2},
                                           WaitCase{"Wait65535IsOneTick", 65535, 2}),
                         test_support::CaseName());

struct GapCase {
  const char* name;
  int16_t gap;
  int restart;  // tick at which the stream's first events are read again
};

class LoopTest : public PlayerTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(LoopTest, EndPausesForTheGapThenRestartsWithoutAReset) {
  // End is read at tick 3.
  start(song_image(0, {}, {ev_note(4, 60, 0), ev_wait(2), ev_end()}), 1, GetParam().gap);
  // Two more calls are as many as the shortest gap allows: after a restart at 4 the end is read at
  // 6 and the next restart comes at 7.
  tick_to(GetParam().restart + 2);
  EXPECT_EQ(calls_with_writes(), (std::vector<int>{1, GetParam().restart}));
  // The call holds just the two key-on writes, so the chip was not reset on the way round.
  EXPECT_EQ(at(GetParam().restart), melodic_on(4, P60));
  EXPECT_EQ(song_playing(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Gaps, LoopTest,
                         ::testing::Values(GapCase{"Gap30", 30, 33}, GapCase{"Gap1", 1, 4},
                                           GapCase{"MinusOneActsAs1", -1, 4},
                                           GapCase{"Minus32768ActsAs1", -32768, 4}),
                         test_support::CaseName());

TEST_F(SequencerTest, LoopingSongKeepsPlaying) {
  start(song_image(0, {}, {ev_note(0, 60, 1), ev_end()}), 3, 30);
  tick_to(900);  // 300 ticks: ten passes of 30, each a key-on and a key-off
  EXPECT_EQ(song_playing(), 1u);
  // With divisor 3 the passes begin at ticks 1, 31 and so on up to 271, and the next would begin
  // at 301. Calls are counted here, not single writes.
  EXPECT_EQ(calls_with_writes().size(), 20u);
}

TEST_F(SequencerTest, EmptySongPlayedOnceStopsOnTheSecondTick) {
  start(song_image(0, {}, {ev_end()}), 1, 0);
  tick_to(1);
  EXPECT_EQ(song_state.song_ptr, nullptr);
  // Reading the end clears the song pointer, but playing is dropped by the next tick, which first
  // looks for notes still counting.
  EXPECT_EQ(song_playing(), 1u);
  tick_to(2);
  EXPECT_EQ(song_playing(), 0u);
}

TEST_F(SequencerTest, PlayedOnceDrainsTheLastNotesThenGoesIdle) {
  start(song_image(0, {}, {ev_note(0, 60, 2), ev_note(1, 62, 4), ev_end()}), 2, 0);
  tick_to(20);
  // With divisor 2 tick n is call 2n - 1. The notes run out at ticks 3 and 5, which are calls 5
  // and 9.
  EXPECT_EQ(calls_with_writes(), (std::vector<int>{1, 5, 9}));
  // Tick 6 (call 11) begins with no positive count.
  EXPECT_EQ(song_state.playing, 0u);
  // The same image is played again, this time stopping one call before the sixth tick, to show
  // that playing lasts until then.
  start(image, 2, 0);
  tick_to(10);
  EXPECT_EQ(song_state.playing, 1u);
}

TEST_F(SequencerTest, StopReleasesEachSoundingNoteOnceInCountOrder) {
  start(song_image(0, {},
                   {ev_note(0, 60, 3), ev_note(1, 60, 1), ev_note(2, 60, 0), ev_note(3, 60, 65535),
                    ev_note(4, 60, 5), ev_wait(100), ev_end()}),
        3, 30);
  tick_to(1);
  by_call.clear();
  // The made-up call number 99 gathers the writes of the stop in an entry of their own.
  call = 99;
  const uint64_t before = host::bus_now();
  song_stop();
  // The counts after the first tick are 3, 1 and 5 on voices 0, 1 and 4, so voice 1 goes first.
  // Voices 2 and 3, with counts of zero and below, are not released.
  EXPECT_EQ(at(99), melodic_off(1, P60) + melodic_off(0, P60) + melodic_off(4, P60));
  EXPECT_EQ(song_playing(), 0u);
  EXPECT_TRUE(host::interrupts_enabled());
  EXPECT_GT(host::bus_now(), before);
}

TEST_F(SequencerTest, StopWithNothingToDoReturnsAtOnce) {
  // No song has been started here, and the stop must leave the chip alone.
  song_stop();
  EXPECT_EQ(chip.register_writes().size(), 0u);
  start(song_image(0, {}, {ev_wait(100), ev_end()}), 3, 0);
  tick_to(1);
  song_stop();
  EXPECT_EQ(song_playing(), 0u);
  EXPECT_EQ(song_state.song_ptr, nullptr);
}

TEST_F(SequencerTest, InstrumentEventHandsTheRecordInsideTheImage) {
  // The seeds 0 and 40 give the records different bytes, so handing over the wrong one would
  // change the writes.
  const InstrumentRecord r0 = numbered_record(0), r1 = numbered_record(40);
  start(song_image(0, {r0, r1}, {ev_instrument(5, 1), ev_end()}), 1, 0);
  tick_to(1);
  const Writes from_song = at(1);
  chip.clear();
  by_call.clear();
  // The call number is still 1, so the writes of this direct call land in at(1) again. The song's
  // own writes were copied out before the log was cleared.
  fm_set_instrument(5, &r1);
  EXPECT_EQ(from_song, at(1));
  EXPECT_EQ(from_song.size(), 11u);
}

TEST_F(SequencerTest, RestartedSongPlaysFromTheBeginningAgain) {
  start(song_image(0, {}, {ev_note(0, 60, 0), ev_wait(3), ev_note(1, 60, 0), ev_end()}), 1, 0);
  // The restart comes in the middle of the wait of 3. A countdown left over from the first run
  // would delay the note beyond call 1.
  tick_to(2);
  start(image, 1, 0);
  tick_to(1);
  EXPECT_EQ(at(1), melodic_on(0, P60));
}

}  // namespace
