// The loaded score as every phase reads it: bytes and little-endian words
// at 16-bit offsets from its start. On the host the score is a plain
// buffer. ROLCONV.COM keeps it in a DOS memory block of its own, outside
// the program's 64 KB segment (the largest score fills nearly a whole
// segment), and reads it at offset 0 of that block's segment through FS,
// which the compiled code leaves alone.
#ifndef CONVERTER_SCORE_BYTES_H
#define CONVERTER_SCORE_BYTES_H

#include <stdint.h>

#ifdef CONVERTER_SCORE_IN_DOS_BLOCK

struct ScoreBytes {
  uint16_t segment;
};

inline uint8_t score_byte(ScoreBytes score, uint16_t at) {
  uint8_t value;
  // The score does not change while it is read: no volatile, no clobber.
  asm("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
      : "=q"(value)
      : "r"(score.segment), "r"(static_cast<uint32_t>(at)));
  return value;
}

inline int16_t score_word(ScoreBytes score, uint16_t at) {
  uint16_t value;
  asm("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
      : "=r"(value)
      : "r"(score.segment), "r"(static_cast<uint32_t>(at)));
  return static_cast<int16_t>(value);
}

inline const uint8_t* score_field(ScoreBytes score, uint16_t at, uint16_t size, uint8_t* copy) {
  for (uint16_t i = 0; i < size; ++i) copy[i] = score_byte(score, static_cast<uint16_t>(at + i));
  return copy;
}

#else

struct ScoreBytes {
  const uint8_t* bytes;
};

inline uint8_t score_byte(ScoreBytes score, uint16_t at) { return score.bytes[at]; }

// The bytes after the offset are reached through the pointer, so that no
// offset arithmetic stands between the compiler and one wider load.
inline int16_t score_word(ScoreBytes score, uint16_t at) {
  const uint8_t* p = score.bytes + at;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline const uint8_t* score_field(ScoreBytes score, uint16_t at, uint16_t, uint8_t*) {
  return score.bytes + at;
}

#endif

// Every reader has the same three accessors: score_byte, the byte at the
// offset; score_word, the little-endian signed word there; and
// score_field, the size bytes from the offset in near memory (in place on
// the host, else copied to `copy`, which must hold them). The offsets a
// phase passes lie inside the score, the word's second byte too.

#endif
