// Whole conversions in memory, for tests, benchmarks, fuzzing and tools:
// the score and the bank come in as bytes, the song and everything the
// program would print come back. Behaves as the program does on files,
// from the loaded score file on.
#ifndef CONVERTER_CONVERT_MEMORY_H
#define CONVERTER_CONVERT_MEMORY_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct MemoryConversion {
  int status = 0;             // the exit status: 0 or 255
  std::string text;           // standard output of the run
  bool output_opened = false; // the song file was created
  std::vector<uint8_t> song;  // its bytes
};

struct MemoryInputs {
  const uint8_t* score = nullptr;
  size_t score_size = 0;      // the score file's length; may exceed 65,535
  const uint8_t* bank = nullptr;
  size_t bank_size = 0;
  bool bank_present = true;   // false: the bank file cannot be opened
  bool output_openable = true;
  size_t write_limit = SIZE_MAX;  // writes beyond this many bytes fail
};

MemoryConversion convert_memory(const MemoryInputs& in);

// Convenience for the common case.
MemoryConversion convert_memory(const std::vector<uint8_t>& score, const std::vector<uint8_t>& bank);

#endif
