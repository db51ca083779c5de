// "Eight Bars in A Minor", a short piece of our own for rhythm mode: bass,
// two piano voices, a lead and two strings over the chip's five
// percussion voices (6 bass drum, 7 snare drum, 8 tom-tom, 9 cymbal,
// 10 hi-hat). One tick is a sixteenth note; a bar is 16 ticks.
// Chords, one a bar: Am F C G, twice, then Am to close.
#include "examples/notation.h"

namespace examples {

namespace {

const char* const bass_line =
    "a2:6 a2:2 e3:4 a2:4 | f2:6 f2:2 c3:4 f2:4 | c3:6 c3:2 g2:4 c3:4 | g2:6 g2:2 d3:4 g2:4";
// Chord stabs on beats two and four.
const char* const piano_high =
    "r:4 e4:4 r:4 e4:4 | r:4 c4:4 r:4 c4:4 | r:4 g4:4 r:4 g4:4 | r:4 d4:4 r:4 d4:4";
const char* const piano_low =
    "r:4 c4:4 r:4 c4:4 | r:4 a3:4 r:4 a3:4 | r:4 e4:4 r:4 e4:4 | r:4 b3:4 r:4 b3:4";
const char* const pad_root = "a3:16 | f3:16 | c4:16 | g3:16";
const char* const pad_fifth = "e4:16 | c4:16 | g4:16 | d4:16";
const char* const lead_line =
    "e5:4 c5:2 e5:2 a5:6 g5:2 | f5:4 e5:2 d5:2 c5:8 | "
    "e5:4 g5:2 e5:2 c5:4 d5:4 | b4:4 d5:2 g5:2 d5:8 | "
    "a5:4 g5:2 e5:2 c5:4 e5:4 | f5:2 e5:2 f5:2 a5:2 c6:8 | "
    "g5:4 e5:4 c5:4 e5:4 | d5:4 b4:4 g4:2 a4:2 b4:4";

// Percussion pitches: the bass drum and the tom-tom sound at their note;
// the snare drum, cymbal and hi-hat take the chip's fixed rhythm pitches,
// so their note only has to be other than a rest.
constexpr int kick_note = 35;
constexpr int fixed_note = 60;

const char* const kick_bar = "x.....x.x.......";
const char* const snare_bar = "....x.......x...";
const char* const hat_bar = "x.x.x.x.x.x.x.x.";
const char* const silent_bar = "................";

rolwriter::Voice voice_with(const char* instrument) {
  rolwriter::Voice voice;
  voice.instruments.push_back({0, instrument});
  return voice;
}

}  // namespace

rolwriter::Score rhythm_score() {
  rolwriter::Score score;
  score.mode = 0;  // rhythm mode
  score.ticks_per_beat = 4;

  rolwriter::Voice bass = voice_with("BASS");
  rolwriter::Voice high = voice_with("PIANO");
  rolwriter::Voice low = voice_with("PIANO");
  rolwriter::Voice lead = voice_with("FLUTE");
  rolwriter::Voice root = voice_with("STRINGS");
  rolwriter::Voice fifth = voice_with("STRINGS");
  for (int pass = 0; pass < 2; ++pass) {
    append_notes(bass.notes, bass_line);
    append_notes(high.notes, piano_high);
    append_notes(low.notes, piano_low);
    append_notes(root.notes, pad_root);
    append_notes(fifth.notes, pad_fifth);
  }
  append_notes(lead.notes, lead_line);
  // The lead turns to strings for the second half.
  lead.instruments.push_back({64, "STRINGS"});

  // Closing bar: the A minor chord held, one kick and cymbal crash.
  append_notes(bass.notes, "a2:16");
  append_notes(high.notes, "e4:16");
  append_notes(low.notes, "c4:16");
  append_notes(lead.notes, "a4:16");
  append_notes(root.notes, "a3:16");
  append_notes(fifth.notes, "e4:16");

  rolwriter::Voice kick = voice_with("BDRUM");
  rolwriter::Voice snare = voice_with("SNARE");
  rolwriter::Voice tom = voice_with("TOMTOM");
  rolwriter::Voice cymbal = voice_with("CYMBAL");
  rolwriter::Voice hat = voice_with("HIHAT");
  for (int bar = 0; bar < 8; ++bar) {
    append_pattern(kick.notes, kick_note, kick_bar);
    append_pattern(hat.notes, fixed_note, hat_bar);
    // The last bar before the close ends in a falling tom-tom fill in
    // place of the second snare.
    if (bar == 7) {
      append_pattern(snare.notes, fixed_note, "....x...........");
      append_pattern(tom.notes, 0, "..........");
      append_notes(tom.notes, "g3:2 e3:2 c3:2");
    } else {
      append_pattern(snare.notes, fixed_note, snare_bar);
      append_pattern(tom.notes, 0, silent_bar);
    }
    append_pattern(cymbal.notes, fixed_note,
                   bar == 0 || bar == 4 ? "x..............." : silent_bar);
  }
  append_pattern(kick.notes, kick_note, "x");
  append_pattern(cymbal.notes, fixed_note, "x");

  score.voices = {bass, high, low, lead, root, fifth, kick, snare, tom, cymbal, hat};
  return score;
}

}  // namespace examples
