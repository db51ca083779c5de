// The table of distinct instrument names a score uses. A name's position
// in it is the index EV_INSTRUMENT carries and the position of its record
// in the song file.
#ifndef CONVERTER_NAME_TABLE_H
#define CONVERTER_NAME_TABLE_H

#include <stdint.h>

struct ConversionState;

enum : uint16_t {
  NAME_FIELD_SIZE = 9,  // name field in the score and in the bank
  NAME_MAX_LENGTH = 8,  // a field without a zero byte is cut to this
  NAME_TABLE_SIZE = 255,
};

struct NameTable {
  uint8_t entries[NAME_TABLE_SIZE][NAME_FIELD_SIZE];
  uint8_t count;
};

// Length of the name in a 9-byte field: up to its first zero byte, at
// most 8 bytes.
uint16_t name_length(const uint8_t* field);

// Names compared up to their length, letters a-z and A-Z without regard
// to case, every other byte exactly.
bool names_equal(const uint8_t* a, const uint8_t* b);

// Position of the first entry equal to the name, or -1.
int16_t find_name(const NameTable* table, const uint8_t* field);

// The name field of the instrument event at the score offset, read into
// `copy` (NAME_FIELD_SIZE bytes) where the score is not in near memory.
const uint8_t* event_name(const ConversionState* state, uint16_t event_at, uint8_t* copy);

// Gathers the names of every instrument event of all 11 voices, each
// spelled as first met, into the state's name table. False when a 256th
// distinct name turns up.
bool build_name_table(ConversionState* state);

#endif
