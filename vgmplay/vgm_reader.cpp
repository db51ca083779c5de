// The VGM header and command stream, checked against the file's bounds.
#include "vgmplay/vgm_reader.h"

#include <cstdio>

#include "hostio/utf8.h"
#include "soundfiles/vgm_format.h"

namespace vgmplay {

using namespace soundfiles;

namespace {

// Checks a VGM stream whole, then replays it without further checks. read_vgm validates the header
// and walks the commands up to the end command, recording bounds, length, write counts and loop
// point in a VgmStream that points into the caller's bytes. VgmCursor decodes the same commands
// again through command_at and wait_of, so it needs a stream read_vgm accepted and bytes that are
// still alive. read_gd3 checks the tag's bounds itself, as read_vgm only records its offset.
uint32_t word_at(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

bool fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// The bytes a command takes, with what it adds to the time and whether it
// writes; 0 for a command that is not part of a YM3812 stream.
struct Command {
  size_t bytes;
  uint32_t wait;
  bool write;
};

// Looks at the command byte alone, so it can run before the operands are known to lie within the
// file.
Command command_at(const uint8_t* data, size_t at) {
  const uint8_t cmd = data[at];
  if (cmd == VGM_YM3812_WRITE) return {3, 0, true};
  if (cmd == VGM_WAIT) return {3, 0, false};  // the wait is read once whole
  if (cmd == VGM_WAIT_NTSC) return {1, VGM_NTSC_SAMPLES, false};
  if (cmd == VGM_WAIT_PAL) return {1, VGM_PAL_SAMPLES, false};
  // The low four bits hold the wait less one: 0 waits 1 sample, 15 waits 16.
  if ((cmd & 0xF0) == VGM_WAIT_SHORT) return {1, (cmd & 0x0Fu) + 1, false};
  return {0, 0, false};
}

// Reads two operand bytes for VGM_WAIT, so the command must already be known to fit. Bytes 0x10
// 0x27 wait 10,000 samples.
uint32_t wait_of(const uint8_t* data, size_t at, const Command& c) {
  return data[at] == VGM_WAIT ? uint32_t(data[at + 1]) | uint32_t(data[at + 2]) << 8 : c.wait;
}

}  // namespace

// Rounds up to the first chip sample at or after VGM time `v`; time 0 gives sample 0. Whole-number
// arithmetic keeps long streams from drifting.
uint64_t chip_sample_of(uint64_t v) {
  const uint64_t den = uint64_t{VGM_RATE} * chip::CLOCKS_PER_SAMPLE;
  return (v * chip::CHIP_CLOCK_HZ + den - 1) / den;
}

bool read_vgm(const uint8_t* data, size_t size, VgmStream& stream, std::string& error) {
  stream = VgmStream{};
  stream.data = data;
  if (size < VGM_OLD_DATA_START || data[0] != 'V' || data[1] != 'g' || data[2] != 'm' ||
      data[3] != ' ') {
    return fail(error, "not a VGM file (no \"Vgm \" header)");
  }
  const uint32_t version = stream.version = word_at(data + VGM_OFFSET_VERSION);
  if (version < VGM_FIRST_VERSION_WITH_YM3812) {
    return fail(error, "VGM version " + hex(version) + " has no YM3812 (1.51 or later needed)");
  }
  // The file may claim less than it holds, never more.
  uint64_t end = uint64_t(VGM_OFFSET_EOF) + word_at(data + VGM_OFFSET_EOF);
  if (end > size)
    return fail(error, "the header's end of file lies beyond the file's " + std::to_string(size) +
                           " bytes");
  // An end inside the old header, as a zero field gives, counts as not stated, and the whole file
  // is used.
  if (end < VGM_OLD_DATA_START) end = size;
  stream.end = size_t(end);
  uint64_t start = VGM_OLD_DATA_START;
  if (version >= VGM_FIRST_VERSION_WITH_DATA_OFFSET && word_at(data + VGM_OFFSET_DATA) != 0) {
    // Header offsets count from their own field: 0x4C stored at 0x34 means 0x80.
    start = uint64_t(VGM_OFFSET_DATA) + word_at(data + VGM_OFFSET_DATA);
  }
  if (start > end) return fail(error, "the data offset lies beyond the end of the file");
  stream.start = size_t(start);
  if (const uint32_t gd3 = word_at(data + VGM_OFFSET_GD3)) stream.gd3 = VGM_OFFSET_GD3 + gd3;
  // Header fields past the data's start are not part of the header.
  stream.clock = start >= VGM_OFFSET_YM3812 + 4 ? word_at(data + VGM_OFFSET_YM3812) : 0;
  const uint32_t clock = stream.clock;
  if (clock == 0) return fail(error, "the VGM file drives no YM3812");
  // Tested before the clock comparison, which would otherwise report a dual chip as a wrong clock.
  if (clock & VGM_DUAL_CHIP_BIT)
    return fail(error, "the VGM file drives two YM3812s; one is played");
  if (clock != VGM_YM3812_CLOCK) {
    return fail(error, "YM3812 clock of " + std::to_string(clock) + " Hz; only " +
                           std::to_string(VGM_YM3812_CLOCK) + " Hz is played");
  }
  const uint32_t loop_field = word_at(data + VGM_OFFSET_LOOP);
  const uint64_t loop_at = loop_field ? uint64_t(VGM_OFFSET_LOOP) + loop_field : 0;
  if (loop_field && (loop_at < start || loop_at >= end)) {
    return fail(error, "the loop offset " + hex(loop_at) + " lies outside the command data");
  }

  uint64_t sample = 0;
  bool loop_seen = false;
  for (uint64_t at = start;;) {
    // Compared before the command is decoded, so a loop to the first command, or to the end
    // command, is noticed too.
    if (loop_field && at == loop_at) {
      loop_seen = true;
      stream.loop_sample = sample;
      stream.loop_at = size_t(at);
    }
    if (at >= end) return fail(error, "the command data ends without an end command (0x66)");
    if (data[at] == VGM_END) break;
    const Command c = command_at(data, size_t(at));
    if (c.bytes == 0) {
      return fail(error, "command " + hex(data[at]) + " at " + hex(at) +
                             " is not a YM3812 write or a wait; only YM3812 streams are played");
    }
    // Must come before wait_of, which reads the operands.
    if (at + c.bytes > end) return fail(error, "the file ends inside the command at " + hex(at));
    sample += wait_of(data, size_t(at), c);
    if (c.write) {
      ++stream.writes;
      if (loop_seen) ++stream.loop_writes;
    }
    at += c.bytes;
    // Stepping over the offset without landing on it means it is no command's start: a 3-byte
    // command at 100 moves to 103, past a loop offset of 101.
    if (loop_field && at > loop_at && !loop_seen) {
      return fail(error, "the loop offset " + hex(loop_at) + " falls inside a command");
    }
  }
  stream.length = sample;
  // A loop offset behind the end command is never reached, so such a stream counts as not looped.
  stream.looped = loop_seen;
  // A loop holding writes but no waits is refused as well, since repeating it would add no time.
  if (stream.looped && stream.loop_sample == stream.length) {
    return fail(error, "the looped part is empty");
  }
  return true;
}

// A stream without a loop starts from the beginning even when `from_loop` is set.
VgmCursor::VgmCursor(const VgmStream& stream, bool from_loop)
    : data_(stream.data),
      at_(from_loop && stream.looped ? stream.loop_at : stream.start),
      sample_(from_loop && stream.looped ? stream.loop_sample : 0) {}

bool VgmCursor::next(VgmWrite& write) {
  // The stream was checked whole: every command is known and complete.
  for (;;) {
    // at_ stays on the end command, so further calls keep returning false. Waits after the last
    // write are consumed without being reported.
    if (data_[at_] == VGM_END) return false;
    const Command c = command_at(data_, at_);
    sample_ += wait_of(data_, at_, c);
    if (c.write) {
      write = {sample_, data_[at_ + 1], data_[at_ + 2]};
      at_ += c.bytes;
      return true;
    }
    at_ += c.bytes;
  }
}

bool read_gd3(const uint8_t* data, size_t size, const VgmStream& stream, std::string (&fields)[11],
              std::string& error) {
  for (std::string& f : fields) f.clear();
  const size_t at = stream.gd3;
  if (at == 0) return fail(error, "no GD3 tag");
  // `at > size` is tested first so that `size - at` cannot wrap around.
  if (at > size || size - at < GD3_HEADER_SIZE || data[at] != 'G' || data[at + 1] != 'd' ||
      data[at + 2] != '3' || data[at + 3] != ' ') {
    return fail(error, "no GD3 tag at " + hex(at));
  }
  const uint64_t length = word_at(data + at + 8);
  const size_t from = at + GD3_HEADER_SIZE;
  if (length > size - from) return fail(error, "the GD3 tag at " + hex(at) + " is cut short");
  const size_t to = from + size_t(length);
  size_t p = from;
  for (std::string& field : fields) {
    for (;;) {
      // Each field needs its terminator inside the tag. On failure, the text read so far stays in
      // `fields`.
      if (to - p < 2) return fail(error, "the GD3 tag at " + hex(at) + " is cut short");
      uint32_t c = uint32_t(data[p]) | uint32_t(data[p + 1]) << 8;
      p += 2;
      if (c == 0) break;
      if (c >= 0xD800 && c <= 0xDBFF && to - p >= 2) {
        const uint32_t low = uint32_t(data[p]) | uint32_t(data[p + 1]) << 8;
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Joins a surrogate pair: 0xD83D 0xDE00 becomes 0x1F600. A second unit that does not
          // match is left to be read on its own next.
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          p += 2;
        }
      }
      // A lone surrogate stands for the replacement character.
      if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
      hostio::utf8_append(field, c);
    }
  }
  return true;
}

}  // namespace vgmplay
