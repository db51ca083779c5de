// Every line rolconv prints, byte for byte. A failure is one of these
// lines plus exit status 255; success is MSG_OKAY and status 0.
#ifndef CONVERTER_MESSAGES_H
#define CONVERTER_MESSAGES_H

#include <stdint.h>

#define MSG_USAGE_1 "Look, here's how it goes:\n"
#define MSG_USAGE_2 "  %s <input file> <output_file> <bank_file>\n"
#define MSG_CANT_OPEN_ROL "Can't open .rol file.\n"
#define MSG_NO_MEMORY "Not enough memory. (or .rol file too big)\n"
#define MSG_ERROR_READING_ROL "Error reading .rol\n"
#define MSG_CANT_OPEN_OUTPUT "Can't open output file.\n"
#define MSG_ERROR_WRITING_OUTPUT "Error writing output file.\n"
#define MSG_TOO_MANY_INSTRUMENTS "Too many instruments in .rol file.\n"
#define MSG_CANT_FIND_BANK "Can't find bank file.\n"
#define MSG_ERROR_READING_BANK "Error reading bank file.\n"
#define MSG_NAME_NOT_IN_TABLE "Arrggghh!\n"
#define MSG_OKAY "Okey dokey.\n"

enum : uint8_t { STATUS_OK = 0, STATUS_FAILED = 255 };

#endif
