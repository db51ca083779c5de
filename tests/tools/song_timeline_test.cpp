// The timeline is what the real sequencer plays: the sequencer runs the
// song on the simulated PC with a divisor of 1 (timer call t + 1 is tick
// t), and at every tick the chip's key-on and pitch of each voice, the
// key-on and key-off writes and the instrument writes must be those the
// timeline's notes and instrument changes give. Over songs made for the
// sequencer's rules and over the player fuzz target's seed corpus.
#include "tools/songtimeline/song_timeline.h"

#include <algorithm>
#include <string>
#include <vector>

#include "opl2map/opl2_map.h"
#include "songdata/song_reader.h"
#include "songdata/song_writer.h"
#include "tests/player/player_fixture.h"
#include "tests/support/case_name.h"
#include "tests/tools/player_corpus.h"

namespace {

// Caps the ticks simulated and compared, since gaps, repeated passes and long notes can push a
// timeline's end far out. Whatever happens past this tick is not checked.
constexpr uint64_t MOST_TICKS = 20000;

// Register bases and bits the comparison looks at.
using opl2map::REG_CHARACTER;
using opl2map::REG_FNUM_LOW;
using opl2map::REG_KEY_BLOCK;
using opl2map::REG_RHYTHM;
// Turns the bit position into a mask, to be tested against a key-block register's value.
constexpr int KEY_ON = opl2map::weight(opl2map::KEY_ON);
constexpr int BASS_DRUM_KEY = opl2map::KEY_BASS_DRUM;

// What the timeline says happens at each tick, per voice.
struct Expected {
  std::vector<std::array<int, SONG_VOICES>> sounding;  // note, or -1
  // These are counts, not flags, so a doubled key write shows up, and one tick can hold both a
  // release and a key-on of the same voice.
  std::vector<std::array<int, SONG_VOICES>> key_ons, releases;
  // Record indexes in the order the changes happen, so several changes in one tick keep their
  // sequence.
  std::vector<std::array<std::vector<int>, SONG_VOICES>> instruments;
};

// Spreads the timeline's notes and changes over a table with one row per tick. A note's off tick
// is exclusive: on at 0 and off at 35 fills rows 0 to 34.
Expected expect(const songtimeline::Timeline& t, uint64_t ticks) {
  Expected e;
  std::array<int, SONG_VOICES> none;
  // Silence needs its own value: a zeroed row would read as note 0 sounding, because the
  // comparison takes any note of 0 or more as keyed on.
  none.fill(-1);
  e.sounding.assign(ticks, none);
  e.key_ons.assign(ticks, {});
  e.releases.assign(ticks, {});
  e.instruments.resize(ticks);
  for (const songtimeline::Note& n : t.notes) {
    if (n.on < ticks) ++e.key_ons[n.on][n.voice];
    // A note cut by the voice's next note has an off tick but is not marked released, so it adds
    // no key-off here. An event at or past the cap has no row and is dropped.
    if (n.released && n.off < ticks) ++e.releases[n.off][n.voice];
    for (uint64_t k = n.on; k < std::min(n.off, ticks); ++k) e.sounding[k][n.voice] = n.note;
  }
  for (const songtimeline::InstrumentChange& c : t.instruments) {
    if (c.tick < ticks) e.instruments[c.tick][c.voice].push_back(c.index);
  }
  return e;
}

// The first byte of an operator's character register as the driver
// writes it from a record's modulator fields.
int modulator_character(const InstrumentRecord& r) {
  // For example, am 1, eg type 1 and multiple 1 with the rest 0 give 128 + 32 + 1 = 161. Fields
  // are summed unmasked, so an oversized one carries into its neighbour: a multiple of 17 also
  // sets the ksr bit. The mask keeps the sum to the byte a register holds.
  return (r.mod_am * 128 + r.mod_vibrato * 64 + r.mod_eg_type * 32 + r.mod_ksr * 16 +
          r.mod_multiple) &
         0xFF;
}

class TimelineAgreement : public PlayerTest {
 protected:
  // Plays `passes` passes (at most MOST_TICKS ticks) and compares.
  void agree(const Bytes& song, int16_t gap, uint32_t passes) {
    const songtimeline::Timeline t = songtimeline::build(song.data(), song.size(), gap, passes);
    const uint64_t ticks = std::min(t.end, MOST_TICKS);
    const Expected e = expect(t, ticks);
    start(song, 1, gap);
    // The whole run is recorded first and compared afterwards; calls 1 to `ticks` cover ticks 0 to
    // ticks - 1.
    tick_to(int(ticks));
    // A running copy of the chip's registers, kept across ticks because a held note writes nothing
    // new. The writes made before the first timer call fill it but count as no tick's events.
    std::array<int, 256> reg{};
    for (const RegValue& w : at(0)) reg[w.first] = w.second;
    for (uint64_t k = 0; k < ticks; ++k) {
      std::array<int, SONG_VOICES> ons{}, offs{};
      std::array<std::vector<int>, SONG_VOICES> instrument_writes;
      int rhythm_writes = 0;
      for (const RegValue& w : at(int(k) + 1)) {
        reg[w.first] = w.second;
        const int channel = w.first - REG_KEY_BLOCK;
        // The subtraction turns a register number into a channel, and the range test drops
        // registers of other groups. Percussion voices are left out because their keys are bits of
        // the rhythm register.
        if (channel >= 0 && channel < FM_CHANNELS && !songtimeline::is_percussion(t, channel)) {
          // Each write counts, even one that repeats the register's value, so a redundant key-off
          // fails the comparison.
          ++((w.second & KEY_ON) ? ons : offs)[channel];
        }
        if (w.first == REG_RHYTHM) ++rhythm_writes;
        for (int v = 0; v < songtimeline::voices_of(t); ++v) {
          // One character write stands for a whole instrument load. The voice's slot is read after
          // the run has finished, so this relies on the slot map staying the same throughout the
          // song.
          if (w.first == REG_CHARACTER + opl2map::OFFSET_OF_SLOT[fm_state.voice_slot[v]])
            instrument_writes[v].push_back(w.second);
        }
      }
      int percussion_changes = 0;
      for (int v = 0; v < songtimeline::voices_of(t); ++v) {
        SCOPED_TRACE("tick " + std::to_string(k) + " voice " + std::to_string(v));
        const int note = e.sounding[k][v];
        std::vector<int> want_instruments;
        // The record looked up is dereferenced, so the timeline must list only changes whose index
        // the song has a record for.
        for (int index : e.instruments[k][v]) {
          want_instruments.push_back(
              modulator_character(*song_instrument(song.data(), uint8_t(index))));
        }
        ASSERT_EQ(instrument_writes[v], want_instruments);
        if (songtimeline::is_percussion(t, v)) {
          // Every percussion key-on and release is expected to make its own rhythm register write:
          // a release and a key-on in one tick need two.
          percussion_changes += e.key_ons[k][v] + e.releases[k][v];
          // The bass drum has the highest key bit and each later percussion voice the next one
          // down, so the voice two after the first is tested with BASS_DRUM_KEY >> 2.
          ASSERT_EQ((reg[REG_RHYTHM] & (BASS_DRUM_KEY >> (v - FM_FIRST_PERCUSSION))) != 0,
                    note >= 0);
          // Of the percussion voices only these two have their pitch compared, and only while they
          // sound.
          if (note < 0 || (v != FM_BASS_DRUM && v != FM_TOM_TOM)) continue;
        } else {
          ASSERT_EQ(ons[v], e.key_ons[k][v]);
          ASSERT_EQ(offs[v], e.releases[k][v]);
          // The counts above check the changes; this checks the state they leave, on ticks without
          // writes too.
          ASSERT_EQ((reg[REG_KEY_BLOCK + v] & KEY_ON) != 0, note >= 0);
          // A silent voice's note is -1, which cannot index the pitch table.
          if (note < 0) continue;
        }
        // The mask drops the key-on bit and keeps the block and the two high F-number bits. A
        // key-block value of 0x31 with a low byte of 0x58 gives 0x1158.
        ASSERT_EQ((reg[REG_KEY_BLOCK + v] & 0x1F) << 8 | reg[REG_FNUM_LOW + v], pitch_table[note]);
      }
      // Checked once all voices are summed; a tick without percussion events allows no rhythm
      // write at all.
      ASSERT_EQ(rhythm_writes, percussion_changes) << "tick " << k;
    }
  }
};

struct SongCase {
  const char* name;
  Bytes song;
  int16_t gap;
  // The passes asked for; a song that stalls gets fewer.
  uint32_t passes;
};

// The parameter interface is mixed in separately so that the unparameterized corpus test can share
// the same fixture.
class TimelineAgreesWithSequencer : public TimelineAgreement,
                                    public ::testing::WithParamInterface<SongCase> {};

TEST_P(TimelineAgreesWithSequencer, AtEveryTick) {
  agree(GetParam().song, GetParam().gap, GetParam().passes);
}

const InstrumentRecord A = numbered_record(1), B = numbered_record(7);

INSTANTIATE_TEST_SUITE_P(
    Songs, TimelineAgreesWithSequencer,
    ::testing::Values(
        SongCase{"release_then_next_note_same_tick",
                 song_image(0, {A},
                            {ev_instrument(0, 0), ev_note(0, 60, 2), ev_wait(2), ev_note(0, 62, 3),
                             ev_note(1, 64, 1), ev_end()}),
                 30, 2},
        SongCase{"next_note_cuts_a_longer_one",
                 song_image(0, {}, {ev_note(2, 60, 10), ev_wait(3), ev_note(2, 67, 2), ev_end()}),
                 30, 1},
        SongCase{"durations_0_and_40000_never_end",
                 song_image(0, {},
                            {ev_note(0, 60, 0), ev_note(1, 62, 40000), ev_wait(5),
                             ev_note(2, 64, 1), ev_end()}),
                 30, 3},
        SongCase{"waits_0_and_40000_and_32768",
                 song_image(0, {},
                            {ev_note(0, 60, 1), ev_wait(0), ev_note(1, 61, 1), ev_wait(40000),
                             ev_note(2, 62, 1), ev_wait(32768), ev_note(3, 63, 4), ev_end()}),
                 30, 2},
        SongCase{
            "note_rings_into_the_next_pass",
            song_image(0, {},
                       {ev_wait(2), ev_note(4, 70, 40), ev_wait(1), ev_note(5, 50, 1), ev_end()}),
            30, 3},
        SongCase{"gap_of_minus_one_and_zero_wait_end",
                 song_image(0, {}, {ev_note(0, 60, 3), ev_wait(1), ev_end()}), -1, 4},
        SongCase{"played_once", song_image(0, {}, {ev_note(0, 60, 9), ev_end()}), 0, 3},
        SongCase{"skipped_voices_notes_and_instruments",
                 song_image(0, {A},
                            {ev_note(9, 60, 2), ev_note(10, 60, 2), ev_note(0, 108, 2),
                             ev_note(1, 255, 2), ev_instrument(0, 1), ev_instrument(9, 0),
                             ev_note(2, 18, 2), ev_end()}),
                 30, 2},
        SongCase{
            "rhythm_mode_all_voices",
            song_image(1, {A, B},
                       {ev_instrument(6, 0), ev_instrument(7, 1), ev_instrument(0, 1),
                        ev_note(0, 48, 4), ev_note(6, 40, 1), ev_note(7, 60, 2), ev_note(8, 55, 2),
                        ev_note(9, 60, 1), ev_note(10, 60, 3), ev_wait(1), ev_note(6, 41, 1),
                        ev_note(10, 61, 1), ev_wait(2), ev_note(8, 57, 0), ev_end()}),
            30, 2},
        SongCase{"unknown_code_stalls",
                 song_image(0, {}, {ev_note(0, 60, 7), ev_wait(2), {0x07}, ev_note(1, 60, 1)}), 30,
                 2},
        SongCase{
            "cut_short_counts_as_the_end",
            song_image(0, {}, {ev_note(0, 60, 2), ev_wait(4), ev_note(1, 65, 1), {0x00, 0x01}}), 30,
            2},
        SongCase{"empty_stream", song_image(0, {}, {ev_end()}), 30, 2},
        SongCase{"image_too_short_for_its_table", Bytes{0x01, 0x03, 0x00}, 30, 1}),
    test_support::CaseName());

TEST(Timeline, PassesEndAndGapFollowThePlayersRules) {
  const Bytes song = song_image(0, {}, {ev_note(0, 60, 50), ev_wait(40000), ev_wait(4), ev_end()});
  const songtimeline::Timeline t = songtimeline::build(song.data(), song.size(), 30, 3);
  EXPECT_TRUE(t.loops);
  EXPECT_EQ(t.end_read, 5u);  // a wait of 40000 counts as 1
  // The 5 ticks up to the end event plus the gap of 30; three such passes make the end 105.
  EXPECT_EQ(t.pass_ticks, 35u);
  EXPECT_EQ(t.end, 105u);
  ASSERT_EQ(t.notes.size(), 3u);
  // Each pass's note is cut by the next pass's; the last runs to the end.
  EXPECT_EQ(t.notes[0].off, 35u);
  // The note lasts 50 ticks, but the next pass keys the voice at 35, before its own release is
  // due.
  EXPECT_FALSE(t.notes[0].released);
  // The third note starts at 70 and would be released at 120, past the end, so it stays open and
  // its off tick is held to 105.
  EXPECT_TRUE(t.notes[2].open);
  EXPECT_EQ(t.notes[2].off, 105u);

  const Bytes stalls = song_image(0, {}, {ev_note(0, 60, 100), ev_wait(2), {0x09}});
  const songtimeline::Timeline s = songtimeline::build(stalls.data(), stalls.size(), 30, 3);
  EXPECT_FALSE(s.loops);
  // Three passes were asked for, but a stalled stream never reaches its end event, so it cannot
  // start again.
  EXPECT_EQ(s.passes, 1u);
  EXPECT_EQ(s.end, 100u);  // the note rings out after the stall
  EXPECT_TRUE(s.notes[0].released);
}

TEST_F(TimelineAgreement, OverThePlayerSeedCorpus) {
  const std::vector<CorpusSong> songs = player_corpus();
  // Keeps the test from passing on an empty or nearly empty corpus.
  ASSERT_GT(songs.size(), 10u);
  for (const CorpusSong& s : songs) {
    SCOPED_TRACE(s.name);
    agree(s.image, s.gap, 2);
    // A failed ASSERT inside agree() returns only from agree(), so without this the loop would
    // carry on with the next song.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
