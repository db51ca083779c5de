// libFuzzer entry: the background player's control files in any state.
#include "fuzz/fuzz_entry.h"

FUZZ_ENTRY(fuzz::run_control_files)
