// The sequencer's bound on the work of one timer call: a tick that holds
// more than a converted song can is spread over the following calls, with
// the countdown held; every converted song still plays each tick in one
// call, register for register.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "converter/converter_core.h"
#include "songdata/song_reader.h"
#include "tests/player/player_fixture.h"
#include "tests/support/case_name.h"
#include "tools/rolwriter/rolwriter.h"

namespace {

using BoundedWorkTest = PlayerTest;
const uint16_t P60 = pitch_table[60];
const uint16_t P62 = pitch_table[62];

std::vector<Bytes> repeated(const Bytes& event, int times) {
  return std::vector<Bytes>(times, event);
}

std::vector<Bytes> joined(std::initializer_list<std::vector<Bytes>> parts) {
  std::vector<Bytes> out;
  for (const std::vector<Bytes>& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(BoundedWorkTest, TwelfthNoteOfATickWaitsForTheNextCallAndTheCountdownWithIt) {
  // Notes on voices 0-8, then 0-2 again, all of one tick; a wait of 1.
  std::vector<Bytes> events;
  for (int i = 0; i < 12; ++i) events.push_back(ev_note(uint8_t(i % 9), 60, 1));
  events.push_back(ev_wait(1));
  events.push_back(ev_note(0, 62, 0));
  events.push_back(ev_end());
  start(song_image(0, {}, events), 1, 0);
  tick_to(3);
  EXPECT_EQ(at(1).size(), 11u * 2);
  EXPECT_EQ(at(2), melodic_on(2, P60)) << "no key-off while the tick is unfinished";
  // The next tick releases every voice, then reads past the wait.
  Writes third;
  for (int v = 0; v < 9; ++v) third = third + melodic_off(v, P60);
  EXPECT_EQ(at(3), third + melodic_on(0, P62));
}

struct SpreadCase {
  const char* name;
  std::vector<Bytes> events;
  int16_t divisor;
  std::vector<int> calls;  // timer calls that write, up to call 12
  int unfinished_after;    // the last call that leaves its tick unfinished
};

class SpreadTest : public PlayerTest, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(SpreadTest, ATickTooLargeForOneCallGoesOnAtTheNextCalls) {
  const SpreadCase& c = GetParam();
  start(song_image(0, {numbered_record(1)}, c.events), c.divisor, 0);
  int last_unfinished = 0;
  while (call < 12) {
    tick_to(call + 1);
    if (song_state.tick_unfinished) last_unfinished = call;
    EXPECT_LE(at(call).size(), 11u + 11 * 11 + 11 * 2) << "call " << call;
  }
  EXPECT_EQ(calls_with_writes(), c.calls);
  EXPECT_EQ(last_unfinished, c.unfinished_after);
}

INSTANTIATE_TEST_SUITE_P(Ticks, SpreadTest,
                         ::testing::Values(
                             // 11 + 11 + 3 changes, then a note 1 tick later: the tick ends at
                             // call 3, the next one comes a divisor later.
                             SpreadCase{"InstrumentChangesElevenAtATime",
                                        joined({repeated(ev_instrument(0, 0), 25),
                                                {ev_wait(1), ev_note(0, 60, 0), ev_end()}}),
                                        3,
                                        {1, 2, 3, 6},
                                        2},
                             SpreadCase{"ElevenChangesAndElevenNotesFitOneCall",
                                        joined({repeated(ev_instrument(1, 0), 11),
                                                repeated(ev_note(2, 60, 0), 11),
                                                {ev_wait(1), ev_note(0, 60, 0), ev_end()}}),
                                        1,
                                        {1, 2},
                                        0},
                             // Waits of 0 do not end the tick, but count among its events.
                             SpreadCase{
                                 "ZeroWaitsCountAmongTheEvents",
                                 joined({repeated(ev_wait(0), 30), {ev_note(0, 60, 0), ev_end()}}),
                                 1,
                                 {2},
                                 1},
                             // The end is never held back.
                             SpreadCase{"EndAfterAFullCallStillEndsIt",
                                        joined({repeated(ev_note(4, 60, 0), 11), {ev_end()}}),
                                        1,
                                        {1},
                                        0}),
                         test_support::CaseName());

// The damaged song that used to hold the timer interrupt for 108,900
// register writes: its 9,900 changes now take 900 calls of 11.
TEST_F(BoundedWorkTest, NineThousandNineHundredChangesTakeNineHundredCalls) {
  std::vector<Bytes> events = repeated(ev_instrument(1, 0), 9900);
  events.push_back(ev_end());
  start(song_image(0, {numbered_record(1)}, events), 3, 30);
  tick_to(903);
  for (int c = 1; c <= 900; ++c) ASSERT_EQ(at(c).size(), 11u * 11) << "call " << c;
  EXPECT_EQ(song_state.tick_unfinished, 0u);
  // The end came with the 900th call, which closed tick 0; tick 1 falls
  // three calls later, and the stream restarts at tick 30.
  tick_to(989);
  EXPECT_EQ(calls_with_writes().back(), 900);
  tick_to(990);
  EXPECT_EQ(at(990).size(), 11u * 11);
}

TEST_F(BoundedWorkTest, StopDuringAnUnfinishedTickReadsNoMore) {
  start(song_image(0, {}, joined({repeated(ev_note(0, 60, 2), 30), {ev_end()}})), 1, 0);
  tick_to(1);
  ASSERT_EQ(song_state.tick_unfinished, 1u);
  by_call.clear();
  song_stop();
  EXPECT_EQ(at(1), melodic_off(0, P60));
  EXPECT_EQ(song_state.tick_unfinished, 0u);
  start(image, 1, 0);
  EXPECT_EQ(song_state.tick_unfinished, 0u);
}

// Converted songs, before and after the bound. "Before" is the rule for
// a song without a bound: every event at the tick the reader gives it, in
// the call of that tick (calls 1, 1 + d, 1 + 2d, ...), after the tick's
// releases; the stream again from the tick of its end plus the gap.
class ConvertedSongs : public PlayerTest {
 protected:
  static constexpr int DIVISOR = 3;
  static constexpr int GAP = 30;

  std::map<int, Writes> bounded_trace(const Bytes& song, int calls) {
    start(song, DIVISOR, GAP);
    tick_to(calls);
    return by_call;
  }

  std::map<int, Writes> whole_tick_trace(const Bytes& song, int calls) {
    host::reset();
    host::bus_attach(&chip);
    image = song;
    by_call.clear();
    call = 0;
    const uint8_t* end = image.data() + image.size();
    SongHeader header;
    song_read_header(image.data(), end, &header);
    std::multimap<uint32_t, SongEvent> pass;  // by tick
    SongCursor cursor;
    song_cursor_start(&cursor, &header, end);
    for (SongEvent e; song_cursor_next(&cursor, &e);) pass.emplace(cursor.tick, e);
    const uint32_t pass_ticks = cursor.tick + GAP;

    fm_reset(header.rhythm);
    int16_t left[SONG_VOICES] = {};
    for (uint32_t tick = 0; (call = int(1 + DIVISOR * tick)) <= calls; ++tick) {
      for (int v = 0; v < SONG_VOICES; ++v) {
        if (left[v] > 0 && --left[v] == 0) fm_note_off(int16_t(v));
      }
      auto [first, last] = pass.equal_range(tick % pass_ticks);
      for (auto it = first; it != last; ++it) {
        const SongEvent& e = it->second;
        if (e.kind == SONG_EVENT_NOTE) {
          fm_note_on(e.voice, pitch_table[e.value]);
          left[e.voice] = int16_t(e.word);
        } else if (e.kind == SONG_EVENT_INSTRUMENT) {
          fm_set_instrument(e.voice, song_instrument(image.data(), e.value));
        }
      }
    }
    return by_call;
  }
};

constexpr int BANK_SIZE = 12;

Bytes generated_bank(std::mt19937& rng) {
  rolwriter::Bank bank;
  for (int k = 0; k < BANK_SIZE; ++k) {
    rolwriter::BankEntry entry;
    entry.name = "INS" + std::to_string(k);
    for (uint8_t& b : entry.data) b = uint8_t(rng());
    bank.entries.push_back(entry);
  }
  return rolwriter::write_bank(bank);
}

// A score of `ticks` ticks. Dense: every voice changes its instrument and
// starts a note of one tick at every tick, the most one tick can hold.
// Otherwise notes of 1-8 ticks among rests and changes at random ticks.
rolwriter::Score generated_score(std::mt19937& rng, int ticks, bool dense) {
  rolwriter::Score score;
  score.mode = uint8_t(rng() % 2);
  for (rolwriter::Voice& voice : score.voices) {
    int t = 0;
    while (t < ticks) {
      const int16_t length = dense ? 1 : int16_t(1 + rng() % 8);
      const bool rest = !dense && rng() % 4 == 0;
      voice.notes.push_back({rest ? int16_t(0) : int16_t(19 + rng() % 89), length});
      if (dense || rng() % 3 == 0) {
        voice.instruments.push_back({int16_t(t), "INS" + std::to_string(rng() % BANK_SIZE)});
      }
      t += length;
    }
  }
  return score;
}

// The most instrument changes and notes that any one tick of the song
// holds.
std::pair<int, int> largest_tick(const Bytes& song) {
  const uint8_t* end = song.data() + song.size();
  SongHeader header;
  song_read_header(song.data(), end, &header);
  SongCursor cursor;
  song_cursor_start(&cursor, &header, end);
  std::map<uint32_t, std::pair<int, int>> per_tick;
  std::pair<int, int> most{0, 0};
  for (SongEvent e; song_cursor_next(&cursor, &e);) {
    std::pair<int, int>& now = per_tick[cursor.tick];
    now.first += e.kind == SONG_EVENT_INSTRUMENT;
    now.second += e.kind == SONG_EVENT_NOTE;
    most = {std::max(most.first, now.first), std::max(most.second, now.second)};
  }
  return most;
}

TEST_F(ConvertedSongs, PlayRegisterForRegisterAndCallForCallAsWithoutTheBound) {
  std::mt19937 rng(20261222);
  const Bytes bank = generated_bank(rng);
  std::pair<int, int> most{0, 0};
  for (int n = 0; n < 160; ++n) {
    SCOPED_TRACE("song " + std::to_string(n));
    const int ticks = 10 + int(rng() % 50);
    const Bytes rol = rolwriter::write_score(generated_score(rng, ticks, n % 4 == 0));
    const memory_conversion converted =
        convert_in_memory(rol.data(), rol.size(), bank.data(), bank.size());
    ASSERT_EQ(converted.status, 0) << converted.printed;
    const std::pair<int, int> largest = largest_tick(converted.song);
    most = {std::max(most.first, largest.first), std::max(most.second, largest.second)};
    // One pass, the gap and the start of the next pass.
    const int calls = DIVISOR * (ticks + GAP + 12);
    const std::map<int, Writes> bounded = bounded_trace(converted.song, calls);
    const std::map<int, Writes> whole = whole_tick_trace(converted.song, calls);
    ASSERT_EQ(bounded, whole);
  }
  EXPECT_EQ(most, std::make_pair(11, 11)) << "the songs hold ticks as full as a score allows";
}

}  // namespace
