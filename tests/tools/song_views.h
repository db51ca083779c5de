// What the draw and export tests share: running scrtool, song files in a
// temporary folder, and the songs they draw and export.
#ifndef TESTS_TOOLS_SONG_VIEWS_H
#define TESTS_TOOLS_SONG_VIEWS_H

#include <string>
#include <vector>

#include "tests/player/song_image.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

// scrtool with these arguments.
test_support::RunResult scrtool(const std::vector<std::string>& args);

// The song writer's example: voice 0 plays 60 then 62 (4 ticks each),
// voice 1 plays 67 from tick 2 for 6 ticks; the end is read at tick 4.
Bytes example_song(bool with_instrument);
// Exactly `size` bytes, melodic: nine voices in their own pitch ranges,
// one note and one wait after another.
Bytes song_of_size(size_t size);

#endif
