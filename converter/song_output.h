// The song file as the phases write it: bytes go through a small staging
// buffer to the output of the seam, and the first failed write is kept.
#ifndef CONVERTER_SONG_OUTPUT_H
#define CONVERTER_SONG_OUTPUT_H

#include <stdint.h>

#include "convert_io.h"

void song_output_begin(const ConvertIo* io);

// Appends bytes; false once any write to the output has failed.
bool song_put(const uint8_t* data, uint32_t size);
bool song_put_byte(uint8_t b);

// Hands the staged bytes to the output; false when a write failed.
bool song_flush();

#endif
