// The table of distinct instrument names a score uses. A name's position
// in it is the index EV_INSTRUMENT carries and the position of its record
// in the song file.
#ifndef CONVERTER_NAME_TABLE_H
#define CONVERTER_NAME_TABLE_H

#include <stdint.h>

enum : uint16_t {
  NAME_FIELD_SIZE = 9,  // name field in the score and in the bank
  NAME_MAX_LENGTH = 8,  // a field without a zero byte is cut to this
  NAME_TABLE_SIZE = 255,
};

extern uint8_t name_table[NAME_TABLE_SIZE][NAME_FIELD_SIZE];
extern uint8_t name_count;

// Length of the name in a 9-byte field: up to its first zero byte, at
// most 8 bytes.
uint16_t name_length(const uint8_t* field);

// Names compared up to their length, letters a-z and A-Z without regard
// to case, every other byte exactly.
bool names_equal(const uint8_t* a, const uint8_t* b);

// Position of the first entry equal to the name, or -1.
int16_t find_name(const uint8_t* field);

// Gathers the names of every instrument event of all 11 voices, each
// spelled as first met. False when a 256th distinct name turns up.
bool build_name_table();

#endif
