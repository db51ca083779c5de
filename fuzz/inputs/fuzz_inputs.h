// One input of each fuzz target, run in memory against the real code with
// every property the target checks. Each function returns null when all of
// them held, else one line that says which broke. The libFuzzer entry
// points (fuzz/) turn a broken property into a crash; the regression test
// (tests/fuzz_regressions/) replays every input that ever broke one.
//
// What each input holds:
//   player     byte 0 tempo divisor (signed 8-bit), bytes 1-2 loop gap
//              (signed 16-bit), byte 3 options (bit 0: song_stop at the
//              end, bit 1: start the song again half-way), then the song
//              image
//   song_load  byte 0 options (bit 0: bytes 1-3 give the file's length,
//              24 bits, the content being cut or padded with zeros to it;
//              bit 1: bytes 4-5 give heap bytes taken before the load),
//              then the file's content
//   chip       a stream of operations on one chip: register writes through
//              the ports, sample generation, queue runs, status reads
//   converter  bytes 0-1 the score's length L (16-bit), then L bytes of
//              score and the rest as the bank file
//   vgm        a VGM file, or its gzip form
//   score      a ROL score
//   midi       a standard MIDI file
//   control_files  the state of the background player's runtime folder,
//              lock and PID file (control_files_input.h)
#ifndef FUZZ_INPUTS_FUZZ_INPUTS_H
#define FUZZ_INPUTS_FUZZ_INPUTS_H

#include <cstddef>
#include <cstdint>

namespace fuzz {

const char* run_player(const uint8_t* data, size_t size);
const char* run_song_load(const uint8_t* data, size_t size);
const char* run_chip(const uint8_t* data, size_t size);
const char* run_converter(const uint8_t* data, size_t size);
const char* run_vgm(const uint8_t* data, size_t size);
const char* run_control_files(const uint8_t* data, size_t size);
const char* run_score(const uint8_t* data, size_t size);
const char* run_midi(const uint8_t* data, size_t size);

}  // namespace fuzz

#endif
