// Output, command line and far reads for the DOS test programs.
#include "tests/dos/programs/test_io.h"

#include "platform/dos/dos_services.h"
#include "platform/platform.h"

void put_text(const char* text) { platform_print(text); }

void put_dec(uint32_t value) {
  // Ten digits for the largest value, 4294967295, and the terminator fill the array exactly. The
  // digits come out lowest first, so they are written from the end backwards.
  char digits[11];
  char* p = digits + sizeof digits - 1;
  *p = '\0';
  // The test comes last so that 0 still prints one digit.
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  platform_print(p);
}

void put_hex(uint16_t value) {
  static const char hex[] = "0123456789ABCDEF";
  char digits[5];
  for (int i = 3; i >= 0; --i) {
    digits[i] = hex[value & 15];
    value = static_cast<uint16_t>(value >> 4);
  }
  digits[4] = '\0';
  platform_print(digits);
}

uint8_t far_byte(uint16_t segment, uint16_t offset) { return dos_far_byte(segment, offset); }

uint16_t far_word(uint16_t segment, uint16_t offset) {
  // Low byte first. The cast makes offset 0xFFFF take its high byte from offset 0 of the same
  // segment.
  return static_cast<uint16_t>(far_byte(segment, offset) |
                               far_byte(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

uint32_t far_dword(uint16_t segment, uint16_t offset) {
  uint32_t value;
  asm volatile("pushw %%fs\n\tmovw %1, %%fs\n\tmovl %%fs:(%%ebx), %0\n\tpopw %%fs"
               : "=r"(value)
               : "r"(segment), "b"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

uint16_t psp_segment() {
  uint16_t psp;
  asm volatile("int $0x21" : "=b"(psp) : "a"(static_cast<uint16_t>(0x6200)) : "memory");
  return psp;
}

uint32_t command_number(uint32_t fallback) {
  uint16_t psp = psp_segment();
  uint8_t length = far_byte(psp, 0x80);
  uint32_t value = 0;
  bool found = false;
  // Anything before the first digit is skipped, a minus sign too, and the first non-digit after it
  // ends the number: " -12 7" gives 12. A number beyond 32 bits wraps.
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t c = far_byte(psp, static_cast<uint16_t>(0x81 + i));
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      found = true;
    } else if (found) {
      break;
    }
  }
  return found ? value : fallback;
}
