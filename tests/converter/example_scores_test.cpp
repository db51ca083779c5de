// The example scores convert against the example bank into songs the
// player can perform: every note within the player's range, every voice
// within the song's mode, every note lasting at least a tick.
#include <gtest/gtest.h>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "songdata/song_format.h"
#include "tests/support/case_name.h"

namespace {

// Converts each example score with the example bank and then walks the resulting song event by
// event, as a reader of the format would. The header decides how the walk goes: the rhythm flag
// sets the voice limit and the instrument count sets where the events begin, so both are asserted
// first. Each event code then gives the step to the next event.
struct ExampleCase {
  const char* name;
  rolwriter::Score (*score)();
  uint8_t rhythm_flag;
  int instruments;
};

class ExampleScore : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleScore, ConvertsIntoAPlayableSong) {
  const ExampleCase& t = GetParam();
  std::vector<uint8_t> rol = rolwriter::write_score(t.score());
  std::vector<uint8_t> bank = rolwriter::write_bank(examples::example_bank());
  memory_conversion c = convert_in_memory(rol.data(), rol.size(), bank.data(), bank.size());
  ASSERT_EQ(c.status, 0) << c.printed;
  ASSERT_EQ(c.song.at(0), t.rhythm_flag);
  ASSERT_EQ(c.song.at(1), t.instruments);

  const uint8_t voices = t.rhythm_flag ? 11 : 9;
  size_t p = SONG_INSTRUMENTS + INSTRUMENT_RECORD_SIZE * size_t{c.song[1]};
  int notes = 0;
  while (p < c.song.size() && c.song[p] != EV_END) {
    const uint8_t* e = &c.song[p];
    switch (e[0]) {
      case EV_NOTE: {
        EXPECT_LT(e[1], voices) << "at " << p;
        EXPECT_GE(e[2], 19) << "at " << p;
        EXPECT_LE(e[2], 107) << "at " << p;
        // The duration is stored low byte first. The converter passes a zero duration through
        // unchanged, so the scores themselves have to avoid it.
        EXPECT_GE(e[3] | (e[4] << 8), 1) << "at " << p;
        ++notes;
        p += EV_NOTE_SIZE;
        break;
      }
      case EV_INSTRUMENT:
        EXPECT_LT(e[1], voices) << "at " << p;
        p += EV_INSTRUMENT_SIZE;
        break;
      case EV_WAIT: p += EV_WAIT_SIZE; break;
      // FAIL leaves the test, which also keeps an unknown code from looping forever without moving
      // p.
      default: FAIL() << "event code " << int{e[0]} << " at " << p;
    }
  }
  // Holds only if EV_END is the very last byte; a song without one leaves p at or past the size
  // and fails here too.
  EXPECT_EQ(p + 1, c.song.size()) << "EV_END closes the song";
  EXPECT_GT(notes, 100);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScore,
                         testing::Values(ExampleCase{"Canon", examples::canon_score, 0, 4},
                                         ExampleCase{"Rhythm", examples::rhythm_score, 1, 9}),
                         test_support::CaseName());

}  // namespace
