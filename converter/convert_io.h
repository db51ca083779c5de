// The converter's seam to the outside world. The conversion core never
// touches a file or ends the program: the score arrives as bytes, the song
// leaves through a writer that can fail, the bank is read by position, and
// progress lines go to a printer. The program plugs its files in; the tests,
// the benchmark and the fuzzer plug in memory.
#ifndef CONVERTER_CONVERT_IO_H
#define CONVERTER_CONVERT_IO_H

#include <stdint.h>

struct convert_io {
  void* ctx;
  // Song file: create (or truncate) it, append bytes, close it. Each
  // returns false when the operation failed.
  bool (*out_open)(void* ctx);
  bool (*out_write)(void* ctx, const uint8_t* bytes, uint16_t count);
  bool (*out_close)(void* ctx);
  // Bank file: open it (false: it cannot be opened), read up to count bytes
  // at a file position (returns how many were read; fewer means the file
  // ended or the position lies outside it), close it.
  bool (*bank_open)(void* ctx);
  uint32_t (*bank_read_at)(void* ctx, uint64_t position, uint8_t* into, uint32_t count);
  void (*bank_close)(void* ctx);
  // Standard output: count bytes of text.
  void (*print)(void* ctx, const char* text, uint16_t count);
};

#endif
