// The whole conversion in memory, for tests, benchmarks, fuzzing and
// tools: a score and a bank as bytes in, the song file as bytes out, with
// the exit status and everything rolconv would have printed.
#ifndef CONVERTER_CONVERTER_CORE_H
#define CONVERTER_CONVERTER_CORE_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct memory_files {
  std::vector<uint8_t> score;
  std::optional<std::vector<uint8_t>> bank;  // nullopt: the bank file cannot be opened
  // When set, the bank (which `bank` then only says opens) is read by
  // position through this instead: for a bank of which only the parts
  // the converter reads are held. Returns how many bytes it read.
  std::function<uint32_t(uint64_t position, uint8_t* into, uint32_t count)> bank_reader;
  bool output_opens = true;           // false: the song file cannot be created
  size_t output_capacity = SIZE_MAX;  // writes beyond this many bytes fail
  bool output_close_fails = false;
};

struct memory_conversion {
  int status = 0;               // exit status: 0 or 255
  std::string printed;          // standard output, the closing line included
  bool output_created = false;  // whether the song file was opened
  std::vector<uint8_t> song;    // the bytes that reached the song file
  int bank_opens = 0;           // how often the bank file was opened
};

memory_conversion convert_in_memory(const memory_files& files);

// The common case: both files readable, the song file writable.
memory_conversion convert_in_memory(const uint8_t* score, size_t score_size, const uint8_t* bank,
                                    size_t bank_size);

#endif
