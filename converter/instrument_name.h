// Instrument names as the score and the bank carry them: a 9-byte field
// holding at most 8 characters and a zero byte. A field without a zero
// byte is cut to its first 8 bytes, the same way everywhere.
#ifndef CONVERTER_INSTRUMENT_NAME_H
#define CONVERTER_INSTRUMENT_NAME_H

#include <stdint.h>

enum : uint8_t { NAME_FIELD_SIZE = 9, NAME_MAX_LENGTH = 8 };

// Copies the name in field into out (NAME_FIELD_SIZE bytes), zero-filled
// after the name, and always zero-terminated within the first 8 bytes.
void name_from_field(const uint8_t* field, char* out);

// Byte-by-byte equality up to the zero byte, at most 8 bytes; the letters
// a-z and A-Z compare without regard to case, every other byte exactly.
bool names_equal(const char* a, const char* b);

#endif
