// The song reader: how it takes each event, the header, the tick rule for
// waits and the walk that keeps the player's ticks.
#include "songdata/song_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songdata/song_writer.h"
#include "tests/support/case_name.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One encoded event and the fields expected from it. A size of 0 goes with the kinds that have no
// next event to step to: the end, a cut event, a missing end and an unknown code.
struct EventCase {
  const char* name;
  Bytes bytes;
  uint8_t kind;
  uint16_t size;
  uint8_t voice;
  uint8_t value;
  uint16_t word;
};

class ReadEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(ReadEvent, DecodesAsThePlayerTakesIt) {
  const EventCase& c = GetParam();
  SongEvent e;
  // The second pointer is one past the last byte; for the empty case both are equal and no code
  // may be read.
  song_read_event(c.bytes.data(), c.bytes.data() + c.bytes.size(), &e);
  EXPECT_EQ(e.kind, c.kind);
  EXPECT_EQ(e.size, c.size);
  EXPECT_EQ(e.voice, c.voice);
  EXPECT_EQ(e.value, c.value);
  EXPECT_EQ(e.word, c.word);
}

// Words are stored low byte first, so 0x40, 0x9C is 0x9C40, or 40000. The cut cases lack at least
// one byte of their event: a note needs five and gets four.
INSTANTIATE_TEST_SUITE_P(
    Events, ReadEvent,
    ::testing::Values(
        EventCase{"note", {0x00, 3, 60, 0x34, 0x12}, SONG_EVENT_NOTE, 5, 3, 60, 0x1234},
        EventCase{"instrument", {0x02, 10, 7}, SONG_EVENT_INSTRUMENT, 3, 10, 7, 0},
        EventCase{"wait", {0x03, 0x40, 0x9C}, SONG_EVENT_WAIT, 3, 0, 0, 40000},
        EventCase{"end", {0x04}, SONG_EVENT_END, 0, 0, 0, 0},
        EventCase{"end_with_bytes_after", {0x04, 0x00}, SONG_EVENT_END, 0, 0, 0, 0},
        EventCase{"note_cut_short", {0x00, 3, 60, 0x34}, SONG_EVENT_CUT_SHORT, 0, 0, 0, 0},
        EventCase{"instrument_cut_short", {0x02, 1}, SONG_EVENT_CUT_SHORT, 0, 0, 0, 0},
        EventCase{"wait_cut_short", {0x03}, SONG_EVENT_CUT_SHORT, 0, 0, 0, 0},
        EventCase{"image_ends", {}, SONG_EVENT_NO_END, 0, 0, 0, 0},
        EventCase{"code_1_unknown", {0x01, 0, 0, 0, 0}, SONG_EVENT_UNKNOWN, 0, 0, 0, 0},
        EventCase{"code_255_unknown", {0xFF}, SONG_EVENT_UNKNOWN, 0, 0, 0, 0}),
    test_support::CaseName());

TEST(SongReader, WaitTicksFollowThePlayersSignedCount) {
  const struct {
    // From 32768 up the stored word is negative as a signed 16-bit count, and such a wait lasts
    // one tick. A wait of 0 takes no tick at all.
    uint16_t stored, ticks;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {32767, 32767}, {32768, 1}, {40000, 1}, {65535, 1}};
  for (const auto& c : cases) EXPECT_EQ(song_wait_ticks(c.stored), c.ticks) << c.stored;
}

TEST(SongReader, GapTicksRestartAfterTheGapOrNever) {
  EXPECT_EQ(song_gap_ticks(30), 30);
  EXPECT_EQ(song_gap_ticks(0), 0);
  // A negative gap comes out as one tick, like a negative wait.
  EXPECT_EQ(song_gap_ticks(-5), 1);
}

TEST(SongReader, HeaderFindsTheStreamOrNoneWhenTheTableIsCut) {
  const Bytes two = song_header(1, {sine_instrument(0, 5), sine_instrument(0, 5)});
  SongHeader h;
  song_read_header(two.data(), two.data() + two.size(), &h);
  EXPECT_EQ(h.rhythm, 1);
  EXPECT_EQ(h.instrument_count, 2);
  // Two bytes come before the table and each instrument takes 28, so the stream starts at byte 58.
  EXPECT_EQ(h.stream, two.data() + 2 + 2 * 28);

  // One byte short, the table no longer holds both instruments; the reader then reports none and
  // puts the stream at the end of the image, leaving no events to walk.
  const Bytes cut(two.begin(), two.end() - 1);
  song_read_header(cut.data(), cut.data() + cut.size(), &h);
  EXPECT_EQ(h.instrument_count, 0);
  EXPECT_EQ(h.stream, cut.data() + cut.size());

  const Bytes empty;
  song_read_header(empty.data(), empty.data(), &h);
  EXPECT_EQ(h.rhythm, 0);
  EXPECT_EQ(h.stream, empty.data());
}

// Ticks at which a walk meets each event, for a stream of events.
std::vector<uint32_t> ticks_of(const Bytes& image) {
  SongHeader h;
  song_read_header(image.data(), image.data() + image.size(), &h);
  SongCursor cursor;
  song_cursor_start(&cursor, &h, image.data() + image.size());
  std::vector<uint32_t> ticks;
  SongEvent e;
  do {
    // The tick is noted before the event is read, so the list starts with 0 and includes the event
    // at which song_cursor_next returns false.
    ticks.push_back(cursor.tick);
  } while (song_cursor_next(&cursor, &e));
  return ticks;
}

TEST(SongReader, CursorKeepsThePlayersTicks) {
  // A wait of 40,000 is negative as the player counts it: one tick.
  const Bytes long_wait = {0x00, 0x00, 0x03, 0x40, 0x9C, 0x00, 0x00, 0x3C, 0x01, 0x00, 0x04};
  EXPECT_EQ(ticks_of(long_wait), (std::vector<uint32_t>{0, 1, 1}));
  const Bytes waits = song_image(
      0, {}, {ev_wait(5), ev_note(0, 60, 1), ev_wait(0), ev_note(1, 60, 1), ev_wait(2), ev_end()});
  // The wait of 5 is met at tick 0 and moves the next four events to 5; the wait of 0 moves
  // nothing, and the wait of 2 puts the end at 7.
  EXPECT_EQ(ticks_of(waits), (std::vector<uint32_t>{0, 5, 5, 5, 5, 7}));
}

}  // namespace
