// libFuzzer target: a VGM input, plain or gzip (fuzz/inputs/vgm_input.cpp).
#include "fuzz/fuzz_entry.h"

FUZZ_ENTRY(fuzz::run_vgm)
