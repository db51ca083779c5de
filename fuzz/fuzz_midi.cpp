// libFuzzer entry: the MIDI reader and import on one file.
#include "fuzz/fuzz_entry.h"

FUZZ_ENTRY(fuzz::run_midi)
