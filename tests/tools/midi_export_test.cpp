// scrtool export, run as the real program, its files read back by an
// independent reader (Python's mido, through midi_dump.py): the notes,
// their times and channels, the instrument changes and the markers are
// where the player plays them; and song note n is MIDI key n.
#include "tools/midiexport/midi_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "player/sequencer.h"
#include "tests/support/files.h"
#include "tests/support/note_frequency.h"
#include "tests/tools/song_views.h"
#include "tools/songtimeline/song_timeline.h"

namespace {

using Lines = std::vector<std::string>;

class MidiExport : public ::testing::Test {
 protected:
  // Exports the song and returns mido's view of the file.
  Lines exported(const Bytes& song, std::vector<std::string> options = {}) {
    const std::string in = temp.file("song.scr"), out = temp.file("song.mid");
    test_support::write_bytes(in, song);
    std::vector<std::string> args = {"export", in, out};
    args.insert(args.end(), options.begin(), options.end());
    const test_support::RunResult r = scrtool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const test_support::RunResult dump = test_support::run_program(PYTHON3, {MIDI_DUMP, out});
    EXPECT_EQ(dump.status, 0) << dump.err;
    Lines lines;
    std::istringstream text(dump.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  // The lines of one track, without its name's prefix.
  static Lines track(const Lines& all, const std::string& name) {
    Lines mine;
    for (const std::string& l : all) {
      if (l.rfind(name + "|", 0) == 0) mine.push_back(l.substr(name.size() + 1));
    }
    return mine;
  }
  const test_support::TempDir temp;
};

// A song tick is 120 MIDI ticks.
TEST_F(MidiExport, NotesAndInstrumentsAtThePlayersTicksOverTwoPasses) {
  const Lines m = exported(example_song(true), {"--passes", "2"});
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m[0], "file 1 480");
  // The end is read at tick 4; the second pass starts at 34, the file ends at 68.
  EXPECT_EQ(track(m, "song.scr"),
            (Lines{"set_tempo|659105|0", "marker|loop gap|480", "marker|restart, pass 2|4080",
                   "marker|loop gap|4560", "end_of_track||8160"}));
  EXPECT_EQ(track(m, "voice 0"),
            (Lines{"instrument_name|instrument 0|0", "program_change|0|0|0", "note_on|0|60|0",
                   "note_off|0|60|480", "note_on|0|62|480", "note_off|0|62|960",
                   "instrument_name|instrument 0|4080", "program_change|0|0|4080",
                   "note_on|0|60|4080", "note_off|0|60|4560", "note_on|0|62|4560",
                   "note_off|0|62|5040", "end_of_track||8160"}));
  EXPECT_EQ(track(m, "voice 1"),
            (Lines{"note_on|1|67|240", "note_off|1|67|960", "note_on|1|67|4320",
                   "note_off|1|67|5040", "end_of_track||8160"}));
  EXPECT_EQ(m.size(), 1 + 5 + 13 + 5u);  // the file line and these three tracks only
}

TEST_F(MidiExport, PercussionOnTheDrumChannelWithTheDrumKeys) {
  const Lines m =
      exported(song_image(1, {},
                          {ev_note(0, 45, 1), ev_note(6, 30, 1), ev_note(7, 31, 1),
                           ev_note(8, 32, 1), ev_note(9, 33, 1), ev_note(10, 34, 2), ev_end()}));
  EXPECT_EQ(track(m, "voice 0")[0], "note_on|0|45|0");
  const struct {
    const char* track;
    const char* key_on;
  } drums[] = {{"voice 6 bass drum", "note_on|9|36|0"},
               {"voice 7 snare", "note_on|9|38|0"},
               {"voice 8 tom-tom", "note_on|9|45|0"},
               {"voice 9 cymbal", "note_on|9|49|0"},
               {"voice 10 hi-hat", "note_on|9|42|0"}};
  for (const auto& d : drums) {
    const Lines t = track(m, d.track);
    ASSERT_EQ(t.size(), 3u) << d.track;
    EXPECT_EQ(t[0], d.key_on);
  }
  EXPECT_EQ(track(m, "voice 10 hi-hat")[1], "note_off|9|42|240");
}

// The player reads the events after a wait of 32,768 or more at the next
// tick; notes that never run out end where the file ends.
TEST_F(MidiExport, WaitOf32768OrMoreLandsOnTheNextTick) {
  const Lines m = exported(song_image(0, {},
                                      {ev_note(0, 60, 0), ev_wait(32768), ev_note(1, 69, 40000),
                                       ev_wait(50000), ev_note(2, 70, 1), ev_end()}));
  EXPECT_EQ(track(m, "voice 0"),
            (Lines{"note_on|0|60|0", "note_off|0|60|3840", "end_of_track||3840"}));
  EXPECT_EQ(track(m, "voice 1"),
            (Lines{"note_on|1|69|120", "note_off|1|69|3840", "end_of_track||3840"}));
  EXPECT_EQ(track(m, "voice 2")[0], "note_on|2|70|240");
}

// A pause of more than 2^28 - 1 MIDI ticks, the longest delta time, keeps
// its length (split by empty text events).
TEST_F(MidiExport, PausesLongerThanADeltaTimeKeepTheirLength) {
  std::vector<Bytes> events = {ev_note(0, 60, 1)};
  for (int i = 0; i < 70; ++i) events.push_back(ev_wait(32767));
  events.push_back(ev_note(1, 62, 1));
  events.push_back(ev_end());
  const Lines m = exported(song_image(0, {}, events));
  const uint64_t tick = 70 * 32767;
  EXPECT_EQ(track(m, "voice 1"), (Lines{"text||" + std::to_string(0x0FFFFFFF),
                                        "note_on|1|62|" + std::to_string(tick * 120),
                                        "note_off|1|62|" + std::to_string((tick + 1) * 120),
                                        "end_of_track||" + std::to_string((tick + 30) * 120)}));
}

// Song note n sounds MIDI key n's frequency: the pitch table's F-number
// and block give 440 Hz for note 69 and follow the equal-tempered scale,
// and the export keys note n as n.
TEST_F(MidiExport, SongNoteIsTheMidiKeyOfItsPitch) {
  for (int n = 19; n < SONG_NOTES; ++n) {
    const uint16_t p = pitch_table[n];
    const double hz = (p & 0x3FF) * 49716.0 / std::pow(2.0, 20 - (p >> 10));
    const double key_hz = test_support::note_frequency(n);
    EXPECT_NEAR(std::log2(hz / key_hz) * 1200, 0, 3) << "note " << n;  // within 3 cents
  }
  const Lines m = exported(
      song_image(0, {}, {ev_note(0, 69, 2), ev_note(1, 107, 2), ev_note(2, 19, 2), ev_end()}));
  EXPECT_EQ(track(m, "voice 0")[0], "note_on|0|69|0");
  EXPECT_EQ(track(m, "voice 1")[0], "note_on|1|107|0");
  EXPECT_EQ(track(m, "voice 2")[0], "note_on|2|19|0");
}

// The tempo makes 120 MIDI ticks last one song tick as scrplay plays it.
TEST(MidiTiming, OneSongTickIsAWholeNumberOfMidiTicks) {
  EXPECT_EQ(midiexport::DIVISION % midiexport::TICKS_PER_SONG_TICK, 0);
  const double tick_us = double(midiexport::tempo_microseconds()) *
                         midiexport::TICKS_PER_SONG_TICK / midiexport::DIVISION;
  EXPECT_NEAR(tick_us, 3 * 65536 / 1193182.0 * 1e6, 1.0);
  EXPECT_NEAR(tick_us, songtimeline::tick_seconds() * 1e6, 0.5);
}

}  // namespace
