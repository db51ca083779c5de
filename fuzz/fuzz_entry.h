// The libFuzzer entry point of one target: a broken property is reported
// on standard error and ends the run as a crash, so that libFuzzer keeps
// the input.
#ifndef FUZZ_FUZZ_ENTRY_H
#define FUZZ_FUZZ_ENTRY_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/inputs/fuzz_inputs.h"

#define FUZZ_ENTRY(run)                                                     \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    if (const char* broken = run(data, size)) {                             \
      std::fprintf(stderr, "property broken: %s\n", broken);                \
      std::abort();                                                         \
    }                                                                       \
    return 0;                                                               \
  }

#endif
