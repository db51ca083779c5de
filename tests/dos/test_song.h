// The song that the playback tests play in DOSBox (and render on the
// host): a melody on voice 0 whose notes stand apart in time, over a low
// drone on voice 1 that never stops, so that any block the capture loses
// shows as silence.
#ifndef TESTS_DOS_TEST_SONG_H
#define TESTS_DOS_TEST_SONG_H

#include <vector>

#include "tests/dos/melodic_song.h"

// One sequencer tick: 3 BIOS timer interrupts of 65,536 timer clocks.
constexpr double tick_seconds = 3 * 65536 / 1193182.0;
// Ticks between the song's EV_END and the restart of its stream.
constexpr int loop_gap_ticks = 30;

// The melody (voice 0), which holds the song's last note: the stream
// starts again loop_gap_ticks after that note's tick, at which EV_END is
// read.
const std::vector<SongNote>& test_melody();
std::vector<uint8_t> test_song();
// Any melody on voice 0 over the same drone, with the same instruments.
std::vector<uint8_t> song_over_drone(const std::vector<SongNote>& melody);

// Song ticks of the melody's onsets over `loops` passes.
std::vector<int> melody_onset_ticks(int loops);

#endif
