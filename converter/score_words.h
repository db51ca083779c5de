// Reading the ROL score's little-endian words in place.
#ifndef CONVERTER_SCORE_WORDS_H
#define CONVERTER_SCORE_WORDS_H

#include <stdint.h>

// The signed 16-bit word at p; every comparison on score words is signed.
inline int16_t score_word(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

#endif
