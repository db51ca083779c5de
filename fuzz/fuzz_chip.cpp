// libFuzzer entry: the OPL2 emulator on arbitrary register writes
// interleaved with sample generation.
#include "fuzz/fuzz_entry.h"

FUZZ_ENTRY(fuzz::run_chip)
