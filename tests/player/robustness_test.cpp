// The sequencer on images that break the song file's rules: it keeps
// within the image and its tables, never hangs, and plays what it can.
#include <gtest/gtest.h>

#include <random>

#include "tests/player/player_fixture.h"
#include "tests/support/case_name.h"

namespace {

using RobustnessTest = PlayerTest;
const uint16_t P60 = pitch_table[60];

struct FaultCase {
  const char* name;
  Bytes image;
  int16_t gap;
  // Call 0, the reset made by the start, is not listed.
  std::vector<int> calls;  // timer calls (divisor 1) that write, up to call 8
  bool song_ends;          // song_state.song_ptr null by then (gap 0)
};

class FaultTest : public PlayerTest, public ::testing::WithParamInterface<FaultCase> {};

// With divisor 1 a call is a tick, so the lists can be worked out from durations and gaps. For the
// missing end with gap 3, the note starts at call 1 and is released at 2, and the stream restarts
// at 1 + 3 = 4 and again at 7, with releases at 5 and 8. Behind the unknown code the countdown
// still releases the first note at call 4, but the end is never read, so the song does not finish.
TEST_P(FaultTest, KeepsWithinTheImage) {
  const FaultCase& c = GetParam();
  start(c.image, 1, c.gap);
  tick_to(8);
  EXPECT_EQ(calls_with_writes(), c.calls);
  EXPECT_EQ(song_state.song_ptr == nullptr, c.song_ends);
  EXPECT_GE(song_state.event_ptr, song_state.stream_ptr);
  // The upper bound is inclusive: a stream read to its last byte leaves the pointer at song_end,
  // one past the image.
  EXPECT_LE(song_state.event_ptr, song_state.song_end);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Images, FaultTest,
    ::testing::Values(
        FaultCase{"NoteCutShortIsTheEnd", cut(song_image(0, {}, {ev_note(0, 60, 1)}), 2), 0, {}, true},
        FaultCase{"WaitCutShortIsTheEnd", song_image(0, {}, {ev_note(0, 60, 1), Bytes{EV_WAIT, 1}}),
                  0, {1, 2}, true},
        FaultCase{"InstrumentCutShortIsTheEnd", cut(song_image(0, {}, {ev_instrument(0, 0)}), 1), 0,
                  {}, true},
        FaultCase{"MissingEndLoopsLikeAnEnd", song_image(0, {}, {ev_note(0, 60, 1)}), 3, {1, 2, 4, 5, 7, 8},
                  false},
        FaultCase{"UnknownCodeStopsTheStreamButNotTheCountdown",
                  song_image(0, {}, {ev_note(0, 60, 3), Bytes{7}, ev_note(1, 60, 0), ev_end()}), 0,
                  {1, 4}, false},
        FaultCase{"VoiceOutOfTableIsSkipped",
                  song_image(1, {}, {ev_note(11, 60, 5), ev_note(255, 60, 5), ev_wait(1),
                                     ev_note(0, 60, 0), ev_end()}),
                  0, {2}, true},
        FaultCase{"NoteOutOfTableIsSkipped",
                  song_image(0, {}, {ev_note(0, 108, 2), ev_note(1, 255, 2), ev_wait(1),
                                     ev_note(2, 60, 0), ev_end()}),
                  0, {2}, true},
        FaultCase{"InstrumentBeyondTheTableIsSkipped",
                  song_image(0, {numbered_record(1)}, {ev_instrument(0, 1), ev_instrument(11, 0),
                                                       ev_wait(1), ev_instrument(0, 0), ev_end()}),
                  0, {2}, true},
        FaultCase{"ImageShorterThanItsTableIsEmpty",
                  cut(song_image(0, {numbered_record(1), numbered_record(2)}, {ev_note(0, 60, 0), ev_end()}),
                      40),
                  0, {}, true},
        FaultCase{"EmptyImage", Bytes{}, 0, {}, true},
        FaultCase{"HeaderByteOnly", Bytes{1}, 0, {}, true}), test_support::CaseName());
// clang-format on

TEST_F(RobustnessTest, UnknownCodeKeepsTheStreamWhereItIs) {
  // The five zero bytes behind the unknown code have the form of a whole note event, so a
  // sequencer that stepped over the code alone would write to the chip and show up in the list of
  // calls.
  start(song_image(0, {}, {ev_note(0, 60, 0), Bytes{0x99, 0, 0, 0, 0, 0}, ev_end()}), 1, 30);
  tick_to(1);
  const uint8_t* stuck = song_state.event_ptr;
  EXPECT_EQ(*stuck, 0x99);
  tick_to(50);
  EXPECT_EQ(song_state.event_ptr, stuck);
  // Fifty calls also go past the gap of 30: if the unknown code were taken for an end, the first
  // note would sound again at call 31.
  EXPECT_EQ(calls_with_writes(), (std::vector<int>{1}));
  EXPECT_EQ(song_playing(), 1u);
}

TEST_F(RobustnessTest, ImageTooShortForItsTableStillResetsTheChipInItsMode) {
  // The header asks for rhythm mode and nine records, but two bytes follow. The flag is still
  // honoured, giving the 251 writes of the rhythm reset, and the stream is left empty.
  start(Bytes{1, 9, 0, 0}, 1, 0);
  EXPECT_EQ(at(0).size(), 251u);
  EXPECT_EQ(song_state.stream_ptr, song_state.song_end);
}

// Random images, random cuts of a real song and random settings: the
// sanitizer build turns any read outside the image into a failure, and each
// call is bounded by the image's length.
TEST_F(RobustnessTest, RandomAndTruncatedImagesStayInBounds) {
  // The fixed seed lets a failing run be repeated.
  std::mt19937 rng(20261222);
  const Bytes song =
      song_image(1, {numbered_record(3), numbered_record(9)},
                 {ev_instrument(0, 0), ev_instrument(7, 1), ev_note(0, 60, 3), ev_note(7, 40, 1),
                  ev_wait(2), ev_note(6, 30, 2), ev_note(10, 90, 4), ev_wait(0), ev_note(1, 107, 1),
                  ev_wait(3), ev_end()});
  const uint8_t codes[] = {EV_NOTE, EV_INSTRUMENT, EV_WAIT, EV_END, 1, 5, 0xFF};
  for (int round = 0; round < 400; ++round) {
    Bytes img;
    // Rounds numbered below the song's length play its first `round` bytes, so each possible cut
    // is tried once, from the empty image up to one byte short. Later rounds use random bytes.
    if (round < int(song.size())) {
      img.assign(song.begin(), song.begin() + round);
    } else {
      img.resize(rng() % 120);
      for (size_t i = 0; i < img.size(); ++i) {
        // About a third of the bytes come from the list of codes, and half of the others stay
        // below 12, near the valid voice numbers. Uniform bytes would mostly stop at an unknown
        // code.
        img[i] = rng() % 3 == 0 ? codes[rng() % 7] : uint8_t(rng() % (rng() % 2 ? 12 : 256));
      }
      // The record count is held to 0 to 3. A large count would put the table beyond an image of
      // at most 119 bytes and leave no events to read.
      if (img.size() > 1) img[1] = uint8_t(rng() % 4);
    }
    const int16_t divisor = int16_t(int(rng() % 5) - 1);
    const int16_t gap = int16_t(int(rng() % 6) - 2);
    // Exactly sized, so that the sanitizer sees a read one past the end.
    std::vector<uint8_t> exact(img);
    // An empty image is passed as a null pointer with size 0.
    uint8_t* data = exact.empty() ? nullptr : exact.data();
    song_start(data, uint16_t(exact.size()), divisor, gap);
    for (int c = 0; c < 200; ++c) {
      song_tick();
      // Once the song has ended its pointer is null, and the stream pointers are no longer
      // checked.
      if (song_state.song_ptr) {
        ASSERT_GE(song_state.event_ptr, song_state.stream_ptr);
        ASSERT_LE(song_state.event_ptr, song_state.song_end);
      }
    }
    chip.clear();
  }
}

}  // namespace
