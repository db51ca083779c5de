// Looking an instrument up by name in the bank file.
#ifndef CONVERTER_BANK_LOOKUP_H
#define CONVERTER_BANK_LOOKUP_H

#include <stdint.h>

#include "songdata/song_format.h"

struct ConversionState;

// Prints "Searching for <name>..." (with '?' for each control byte of the
// name, as in the not-found message), finds the first in-use name record of
// that name and fills the 26 assigned fields of the record from its data
// record (bytes 13 and 27 are set to 0). Returns 0 on success, else the
// failure message (the not-found one includes the name and lives in the
// state until the next call).
const char* load_instrument(ConversionState* state, const uint8_t* name, InstrumentRecord* record);

#endif
