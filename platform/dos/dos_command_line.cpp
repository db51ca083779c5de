// The command line as DOS hands it to a program: the command tail in the
// program segment prefix (length byte at 80h, the text from 81h, ended by
// a carriage return), and the program's path after the strings of its
// environment block, whose segment is the word at 2Ch. In a .COM program
// the prefix lies at offset 0 of the program's own segment.
#include "platform/dos/dos_services.h"

namespace {

enum : uint16_t {
  PSP_ENVIRONMENT = 0x2C,
  PSP_TAIL_LENGTH = 0x80,
  PSP_TAIL = 0x81,
  TAIL_MAX = 127,
};

// A byte of the program segment prefix, the program's own segment.
uint8_t psp_byte(uint16_t offset) {
  uint16_t psp;
  asm("movw %%cs, %0" : "=r"(psp));
  return dos_far_byte(psp, offset);
}

bool blank(uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

uint16_t dos_command_words(char* buffer, const char** words, uint16_t max) {
  uint16_t length = psp_byte(PSP_TAIL_LENGTH);
  if (length > TAIL_MAX) length = TAIL_MAX;
  uint16_t count = 0;
  uint16_t out = 0;
  uint16_t i = 0;
  for (;;) {
    while (i < length && blank(psp_byte(PSP_TAIL + i))) ++i;
    if (i >= length || psp_byte(PSP_TAIL + i) == '\r') break;
    if (count < max) words[count] = buffer + out;
    ++count;
    while (i < length && !blank(psp_byte(PSP_TAIL + i)) && psp_byte(PSP_TAIL + i) != '\r') {
      buffer[out++] = static_cast<char>(psp_byte(PSP_TAIL + i));
      ++i;
    }
    buffer[out++] = '\0';
  }
  return count;
}

const char* dos_program_name(char* name, uint16_t size, const char* fallback) {
  uint16_t environment =
      static_cast<uint16_t>(psp_byte(PSP_ENVIRONMENT) | (psp_byte(PSP_ENVIRONMENT + 1) << 8));
  if (environment == 0 || size == 0) return fallback;
  // The strings end with an empty one; a word count (1) and the path
  // follow. The environment is at most 32 KB.
  uint16_t at = 0;
  while (at < 0x8000 &&
         (dos_far_byte(environment, at) != 0 || dos_far_byte(environment, at + 1) != 0))
    ++at;
  if (at >= 0x8000) return fallback;
  at = static_cast<uint16_t>(at + 2);
  if (dos_far_byte(environment, at) == 0 && dos_far_byte(environment, at + 1) == 0) return fallback;
  at = static_cast<uint16_t>(at + 2);
  uint16_t n = 0;
  while (n + 1 < size && dos_far_byte(environment, at + n) != 0) {
    name[n] = static_cast<char>(dos_far_byte(environment, at + n));
    ++n;
  }
  name[n] = '\0';
  return n ? name : fallback;
}
