// VGM files made for the tests: a version 1.51 header with a YM3812 and
// the data at 0x80, the commands after it; and their gzip form (.vgz).
// The fuzz seeds are made with them too.
#ifndef TESTS_VGMPLAY_VGM_FIXTURE_H
#define TESTS_VGMPLAY_VGM_FIXTURE_H

#include <cstdint>
#include <vector>

namespace vgm_test {

// The commands after a header with a YM3812 at `clock`, the loop at file
// offset `loop_offset` (0: none), then `gd3` when given (a GD3 tag, its
// offset in the header); the end-of-file field covers them.
std::vector<uint8_t> vgm_file(const std::vector<uint8_t>& commands, uint32_t clock = 3579545,
                              uint32_t loop_offset = 0, uint32_t version = 0x151,
                              const std::vector<uint8_t>& gd3 = {});
// `data` as one gzip member.
std::vector<uint8_t> gzipped(const std::vector<uint8_t>& data);
// A note on channel 0 keyed on for `samples` VGM samples (at most 65535),
// then keyed off, and the end: a file that sounds.
std::vector<uint8_t> one_note(uint16_t samples);

}  // namespace vgm_test

#endif
