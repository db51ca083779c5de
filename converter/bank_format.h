// The instrument bank file's layout, as rolconv reads it and our own bank
// writer (tools/rolwriter) writes it. All values little-endian.
//
//   offset 8   int16  name-record count (records searched)
//   offset 10  uint16 not used
//   offset 12  uint32 file offset of the name list
//   offset 16  uint32 file offset of the data area
// Name record, 12 bytes:  uint16 data index, uint8 in-use flag, 9-byte name
// Data record, 30 bytes:  one byte per field; bank_to_record says which
//                         InstrumentRecord byte each one fills
#ifndef CONVERTER_BANK_FORMAT_H
#define CONVERTER_BANK_FORMAT_H

#include <stdint.h>

enum : uint16_t {
  BANK_HEADER = 8,
  BANK_HEADER_SIZE = 12,
  BANK_NAME_RECORD_SIZE = 12,
  BANK_NAME_RECORD_IN_USE = 2,
  BANK_NAME_RECORD_NAME = 3,
  BANK_DATA_RECORD_SIZE = 30,
};

// InstrumentRecord byte that each bank data byte goes to; -1: the byte is
// not used.
inline constexpr int8_t bank_to_record[BANK_DATA_RECORD_SIZE] = {
    -1, -1, 0,  1,  26, 2,  3,  4,  5,  6,  7,  8,  9,  10, 23,
    11, 12, -1, 14, 15, 16, 17, 18, 19, 20, 21, 22, -1, 24, 25,
};

#endif
