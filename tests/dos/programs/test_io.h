// Small services for the DOS test programs: numbers on standard output,
// the command line, far memory reads and DOS memory blocks.
#ifndef TESTS_DOS_PROGRAMS_TEST_IO_H
#define TESTS_DOS_PROGRAMS_TEST_IO_H

#include <stdint.h>

// Text and numbers to standard output.
void put_text(const char* text);
void put_dec(uint32_t value);
void put_hex(uint16_t value);  // four digits

// The first number on the command line (the program segment prefix's
// command tail), or `fallback` when there is none.
uint32_t command_number(uint32_t fallback);

// Reads from any real-mode address.
uint8_t far_byte(uint16_t segment, uint16_t offset);
uint16_t far_word(uint16_t segment, uint16_t offset);
uint32_t far_dword(uint16_t segment, uint16_t offset);

// The BIOS tick count at 0040:006C.
inline uint32_t bios_ticks() { return far_dword(0x40, 0x6c); }

// The program segment prefix (INT 21h function 62h).
uint16_t psp_segment();

#endif
