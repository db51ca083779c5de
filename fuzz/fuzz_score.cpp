// libFuzzer entry: the score model on one score.
#include "fuzz/fuzz_entry.h"

FUZZ_ENTRY(fuzz::run_score)
