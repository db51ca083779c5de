// The instrument bank file's layout, as rolconv reads it and our own bank
// writer (tools/rolwriter) writes it. All values little-endian.
//
//   offset 8   int16  name-record count (records searched)
//   offset 10  uint16 not used
//   offset 12  uint32 file offset of the name list
//   offset 16  uint32 file offset of the data area
// Name record, 12 bytes:  uint16 data index, uint8 in-use flag, 9-byte name
// Data record, 30 bytes:  one byte per field; BANK_DATA_FIELDS says which
//                         InstrumentRecord field each one fills
#ifndef CONVERTER_BANK_FORMAT_H
#define CONVERTER_BANK_FORMAT_H

#include <stdint.h>

#include "songdata/song_format.h"

enum : uint16_t {
  BANK_HEADER = 8,
  BANK_HEADER_SIZE = 12,
  BANK_NAME_RECORD_SIZE = 12,
  BANK_NAME_RECORD_IN_USE = 2,
  BANK_NAME_RECORD_NAME = 3,
  BANK_DATA_RECORD_SIZE = 30,
};

// The data record's bytes in order, each by the instrument record field
// it fills (songdata/song_format.h); null: the byte is not used.
inline constexpr const char* BANK_DATA_FIELDS[BANK_DATA_RECORD_SIZE] = {
    nullptr,       nullptr,       "mod_ksl",     "mod_multiple", "feedback",     "mod_attack",
    "mod_sustain", "mod_eg_type", "mod_decay",   "mod_release",  "mod_level",    "mod_am",
    "mod_vibrato", "mod_ksr",     "connection",  "car_ksl",      "car_multiple", nullptr,
    "car_attack",  "car_sustain", "car_eg_type", "car_decay",    "car_release",  "car_level",
    "car_am",      "car_vibrato", "car_ksr",     nullptr,        "mod_wave",     "car_wave",
};

// The InstrumentRecord byte that each data record byte goes to; -1: the
// byte is not used.
struct BankToRecord {
  int8_t byte[BANK_DATA_RECORD_SIZE];
};
constexpr BankToRecord bank_to_record_of_fields() {
  BankToRecord map{};
  for (uint16_t b = 0; b < BANK_DATA_RECORD_SIZE; ++b)
    map.byte[b] = static_cast<int8_t>(instrument_field_byte(BANK_DATA_FIELDS[b]));
  return map;
}
inline constexpr BankToRecord BANK_TO_RECORD = bank_to_record_of_fields();

// Every name is a field of the record, and each field is filled once.
constexpr bool every_field_once() {
  int filled[INSTRUMENT_RECORD_SIZE] = {};
  for (uint16_t b = 0; b < BANK_DATA_RECORD_SIZE; ++b) {
    if (BANK_DATA_FIELDS[b] && BANK_TO_RECORD.byte[b] < 0) return false;
    if (BANK_TO_RECORD.byte[b] >= 0) ++filled[BANK_TO_RECORD.byte[b]];
  }
  for (const InstrumentField& f : INSTRUMENT_FIELDS) {
    if (filled[f.byte] != 1) return false;
  }
  return true;
}
static_assert(every_field_once(), "the data record fills each instrument field once");

#endif
