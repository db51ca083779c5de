// libFuzzer entry: song_load on files of arbitrary length and content.
#include "fuzz/fuzz_entry.h"

FUZZ_ENTRY(fuzz::run_song_load)
