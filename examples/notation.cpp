// Parser of the example scores' note notation.
#include "examples/notation.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace examples {

namespace {

// Ends the program, so the parsers below need no error return and never continue with a bad token.
[[noreturn]] void bad_token(const std::string& token) {
  std::fprintf(stderr, "bad note token '%s'\n", token.c_str());
  std::exit(1);
}

// Semitones above c of each letter a-g.
constexpr int letter_offset[7] = {9, 11, 0, 2, 4, 5, 7};

// Gives 0 for a rest, otherwise 12 * (octave + 1) plus the semitone: "a4" is 12 * 5 + 9 = 69,
// "f#3" is 12 * 4 + 6 = 54. The lowest pitch, "cb0", is 11, so no note collides with the rest
// value.
int parse_pitch(const std::string& token, const std::string& pitch) {
  if (pitch == "r") return 0;
  if (pitch.size() < 2 || pitch[0] < 'a' || pitch[0] > 'g') bad_token(token);
  int n = letter_offset[pitch[0] - 'a'];
  size_t i = 1;
  if (pitch[i] == '#')
    n += 1, ++i;
  else if (pitch[i] == 'b')
    n -= 1, ++i;
  // Exactly one octave digit must remain. For "c#" the size test fails first, before the index is
  // used.
  if (i + 1 != pitch.size() || pitch[i] < '0' || pitch[i] > '8') bad_token(token);
  return 12 * (pitch[i] - '0' + 1) + n;
}

}  // namespace

// Adds to what the voice already holds, so successive calls join up: "d3:4 | a2:4" appends {50, 4}
// and {45, 4}.
void append_notes(std::vector<rolwriter::Note>& notes, const std::string& line) {
  std::istringstream in(line);
  std::string token;
  while (in >> token) {
    if (token == "|") continue;
    size_t colon = token.find(':');
    if (colon == std::string::npos || colon + 1 == token.size()) bad_token(token);
    int ticks = std::atoi(token.c_str() + colon + 1);
    // Text without a leading number reads as 0 and is rejected here too.
    if (ticks <= 0) bad_token(token);
    notes.push_back({static_cast<int16_t>(parse_pitch(token, token.substr(0, colon))),
                     static_cast<int16_t>(ticks)});
  }
}

// Each x or dot lasts one tick; bars and spaces take no time. With note 36, "x..x" appends {36,
// 1}, {0, 2}, {36, 1}. A leading dot lengthens a rest left by an earlier call.
void append_pattern(std::vector<rolwriter::Note>& notes, int note, const std::string& steps) {
  for (char step : steps) {
    if (step == 'x') {
      notes.push_back({static_cast<int16_t>(note), 1});
    } else if (step == '.') {
      // Rests run together, so a pattern writes one record per gap.
      if (!notes.empty() && notes.back().note == 0)
        ++notes.back().duration;
      else
        notes.push_back({0, 1});
    } else if (step != '|' && step != ' ') {
      bad_token(std::string(1, step));
    }
  }
}

}  // namespace examples
