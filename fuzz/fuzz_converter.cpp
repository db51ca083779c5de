// libFuzzer entry: the whole conversion in memory, on one input split into
// a score and a bank.
#include "fuzz/fuzz_entry.h"

FUZZ_ENTRY(fuzz::run_converter)
