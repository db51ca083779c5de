// Pachelbel's Canon in D (public domain), our arrangement for six
// melodic voices: the ground bass, two piano voices filling in the
// harmony, and three strings in canon, each entering one cycle of the
// bass after the other. One tick is a sixteenth note; at the player's
// ~6.07 ticks a second a quarter note is about 91 beats a minute.
// The bass cycle, 8 quarter notes (32 ticks): D A Bm F#m G D G A.
#include "examples/notation.h"

namespace examples {

namespace {

const char* const ground_bass = "d3:4 a2:4 b2:4 f#2:4 | g2:4 d2:4 g2:4 a2:4";
const char* const piano_upper = "a3:4 a3:4 b3:4 a3:4 | b3:4 a3:4 b3:4 c#4:4";
const char* const piano_lower = "f#3:4 e3:4 f#3:4 f#3:4 | g3:4 f#3:4 g3:4 e3:4";

// The melody the three upper voices pass on, one cycle per line.
const char* const canon_cycles[] = {
    "f#5:4 e5:4 d5:4 c#5:4 | b4:4 a4:4 b4:4 c#5:4",
    "d5:4 c#5:4 b4:4 a4:4 | g4:4 f#4:4 g4:4 e4:4",
    "d4:2 f#4:2 a4:2 g4:2 f#4:2 d4:2 f#4:2 e4:2 | d4:2 b3:2 d4:2 a4:2 g4:2 b4:2 a4:2 g4:2",
    "f#4:2 d4:2 e4:2 c#5:2 d5:2 f#5:2 a5:2 a4:2 | b4:2 g4:2 a4:2 f#4:2 d4:2 d5:2 d5:2 c#5:2",
    ("d5:1 c#5:1 d5:1 d4:1 c#4:1 a4:1 e4:1 f#4:1 d4:1 d5:1 c#5:1 b4:1 c#5:1 f#5:1 a5:1 b5:1 |"
     " g5:1 f#5:1 e5:1 g5:1 f#5:1 e5:1 d5:1 c#5:1 b4:1 a4:1 g4:1 f#4:1 e4:1 g4:1 f#4:1 e4:1"),
};
constexpr int canon_length = 5;  // cycles of melody per voice
constexpr int cycles = 8;        // bass cycles before the closing chord
constexpr int16_t cycle_ticks = 32;

rolwriter::Voice with_instrument(const char* name) {
  rolwriter::Voice voice;
  voice.instruments.push_back({0, name});
  voice.volume_events = 1;
  voice.pitch_events = 1;
  return voice;
}

// An upper voice: rests until its entry, the canon, then the opening
// cycles again until the closing chord.
rolwriter::Voice canon_voice(int entry, const char* closing) {
  rolwriter::Voice voice = with_instrument("STRINGS");
  if (entry > 0) voice.notes.push_back({0, static_cast<int16_t>(entry * cycle_ticks)});
  for (int c = 0; c < cycles - entry; ++c)
    append_notes(voice.notes, canon_cycles[c % canon_length]);
  append_notes(voice.notes, closing);
  return voice;
}

}  // namespace

rolwriter::Score canon_score() {
  rolwriter::Score score;
  score.mode = 1;  // melodic
  score.tempo_events = 1;
  score.ticks_per_beat = 4;

  rolwriter::Voice bass = with_instrument("BASS");
  rolwriter::Voice upper = with_instrument("PIANO");
  rolwriter::Voice lower = with_instrument("PIANO");
  for (int c = 0; c < cycles; ++c) {
    append_notes(bass.notes, ground_bass);
    append_notes(upper.notes, piano_upper);
    append_notes(lower.notes, piano_lower);
  }
  append_notes(bass.notes, "d2:16");
  append_notes(upper.notes, "a3:16");
  append_notes(lower.notes, "f#3:16");

  score.voices[0] = bass;
  score.voices[1] = canon_voice(1, "f#5:16");
  score.voices[2] = canon_voice(2, "d5:16");
  score.voices[3] = canon_voice(3, "a4:16");
  // The first voice turns to the flute for its run of sixteenths.
  score.voices[1].instruments.push_back({static_cast<int16_t>(5 * cycle_ticks), "FLUTE"});
  score.voices[4] = upper;
  score.voices[5] = lower;
  return score;
}

}  // namespace examples
