// The conversion of one loaded score into one song file, through the
// converter's seam (convert_io.h).
#ifndef CONVERTER_CONVERT_SONG_H
#define CONVERTER_CONVERT_SONG_H

#include <stdint.h>

#include "converter/conversion_state.h"

struct convert_outcome {
  uint8_t status;       // 0 or 255
  const char* message;  // the line to print last: "Okey dokey.\n" or the failure
};

// The failure message that loading a score of this many bytes gives (its
// buffer holds the low 16 bits of the length), or 0 if it loads.
const char* score_size_failure(uint32_t length);

// Checks the score's layout, then opens the song file and writes it: the
// rhythm flag, the instrument table looked up in the bank, the event
// stream and EV_END, and closes it. Prints the "Searching for" lines
// through io; leaves the last line to the caller. The state is the run's
// working memory; the outcome's message may lie in it.
convert_outcome convert_score(ConversionState* state, ScoreBytes score, uint16_t length,
                              const convert_io* io);

#endif
