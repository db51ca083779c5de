// The song reader's ticks are the player's: for every note the walk meets
// at tick t, the sequencer (divisor 1, so one call per tick) keys it on at
// call t + 1, whatever the waits hold.
#include <string>
#include <vector>

#include "songdata/song_reader.h"
#include "songdata/song_writer.h"
#include "tests/player/player_fixture.h"
#include "tests/support/case_name.h"

namespace {

struct AgreementCase {
  const char* name;
  Bytes image;
};

class ReaderAgreement : public PlayerTest, public ::testing::WithParamInterface<AgreementCase> {};

std::vector<int> reader_note_calls(const Bytes& image) {
  SongHeader h;
  song_read_header(image.data(), image.data() + image.size(), &h);
  SongCursor cursor;
  song_cursor_start(&cursor, &h, image.data() + image.size());
  std::vector<int> calls;
  SongEvent e;
  while (true) {
    // The tick is taken before the event is read, since reading can move the cursor on and a note
    // belongs to the tick at which it was met.
    const uint32_t tick = cursor.tick;
    if (!song_cursor_next(&cursor, &e)) break;
    if (e.kind == SONG_EVENT_NOTE) calls.push_back(int(tick) + 1);
  }
  return calls;
}

TEST_P(ReaderAgreement, NotesKeyOnAtTheReadersTicks) {
  start(GetParam().image, 1, 0);
  tick_to(200);
  std::vector<int> key_on_calls;
  for (const auto& [c, writes] : by_call) {
    for (const RegValue& w : writes) {
      // Key-on and key-off write the same register and differ in bit 0x20. Call 0 is left out
      // because it holds the reset's writes. The map is ordered by call, so the list rises as the
      // reader's does.
      if (c > 0 && w.first >= 0xB0 && w.first <= 0xB8 && (w.second & 0x20))
        key_on_calls.push_back(c);
    }
  }
  EXPECT_EQ(key_on_calls, reader_note_calls(image));
}

// The hand-written image holds 40000 as the bytes 0x40, 0x9C. As a signed 16-bit count that is
// negative and lasts one tick, so its note belongs to call 2, well within the 200 calls made. The
// waits of 0, 1 and 7 put their notes at calls 1, 1, 2 and 9. Notes behind a cut or an unknown
// code must be missing from both lists.
INSTANTIATE_TEST_SUITE_P(
    Songs, ReaderAgreement,
    ::testing::Values(
        AgreementCase{"wait_of_40000",
                      {0x00, 0x00, 0x03, 0x40, 0x9C, 0x00, 0x00, 0x3C, 0x01, 0x00, 0x04}},
        AgreementCase{"waits_of_0_1_and_7",
                      song_image(0, {},
                                 {ev_note(0, 60, 2), ev_wait(0), ev_note(1, 62, 2), ev_wait(1),
                                  ev_note(2, 64, 2), ev_wait(7), ev_note(3, 65, 2), ev_end()})},
        AgreementCase{"wait_of_32768", song_image(0, {},
                                                  {ev_wait(32768), ev_note(0, 60, 1), ev_wait(3),
                                                   ev_note(0, 61, 1), ev_end()})},
        AgreementCase{"cut_short_after_a_note",
                      song_image(0, {}, {ev_wait(4), ev_note(5, 70, 1), {0x00, 0x01}})},
        AgreementCase{
            "unknown_code_stops",
            song_image(0, {}, {ev_note(0, 60, 1), ev_wait(2), {0x07}, ev_note(1, 60, 1)})}),
    test_support::CaseName());

}  // namespace
