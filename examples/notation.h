// A small text notation for writing the example scores by hand:
//   "d5:4 c#5:4 r:8 bb3:2"   note name, optional # or b, octave, ':' ticks
// "r" is a rest; '|' may mark bars and is ignored. Note numbers count
// semitones with c4 = 60 and a4 = 69 (440 Hz).
// Drum lines are step patterns, one character per tick: "x...x..." keys
// the given note for one tick at every 'x'.
#ifndef EXAMPLES_NOTATION_H
#define EXAMPLES_NOTATION_H

#include <string>
#include <vector>

#include "tools/rolwriter/rolwriter.h"

namespace examples {

// Appends the notes of a notation line; aborts with a message on a
// malformed token, so that a typo breaks the build instead of the music.
void append_notes(std::vector<rolwriter::Note>& notes, const std::string& line);

void append_pattern(std::vector<rolwriter::Note>& notes, int note, const std::string& steps);

rolwriter::Score canon_score();
rolwriter::Score rhythm_score();
rolwriter::Bank example_bank();

}  // namespace examples

#endif
