// The VGM header and command stream, checked against the file's bounds.
#include "vgmplay/vgm_reader.h"

#include <cstdio>

#include "chip/chip_rate.h"
#include "soundfiles/vgm_writer.h"

namespace vgmplay {

namespace {

// The two waits our writer does not use.
enum : uint8_t {
  CMD_WAIT_NTSC = 0x62,  // 735 samples, a 60 Hz frame
  CMD_WAIT_PAL = 0x63,   // 882 samples, a 50 Hz frame
};
constexpr uint64_t VGM_SAMPLE_RATE = soundfiles::VGM_RATE;
constexpr uint32_t YM3812_CLOCK = chip::CHIP_CLOCK_HZ;

constexpr size_t OFFSET_EOF = 0x04, OFFSET_VERSION = 0x08, OFFSET_LOOP = 0x1C, OFFSET_DATA = 0x34,
                 OFFSET_YM3812 = 0x50;
constexpr uint32_t FIRST_VERSION_WITH_YM3812 = 0x151;
constexpr uint32_t FIRST_VERSION_WITH_DATA_OFFSET = 0x150;
constexpr size_t OLD_DATA_START = 0x40;
constexpr uint32_t DUAL_CHIP_BIT = 1u << 30;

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

}  // namespace

uint64_t chip_sample_of(uint64_t v) {
  const uint64_t den = VGM_SAMPLE_RATE * chip::CLOCKS_PER_SAMPLE;
  return (v * chip::CHIP_CLOCK_HZ + den - 1) / den;
}

bool read_vgm(const uint8_t* data, size_t size, VgmStream& stream, std::string& error) {
  stream = VgmStream{};
  if (size < OLD_DATA_START || data[0] != 'V' || data[1] != 'g' || data[2] != 'm' ||
      data[3] != ' ') {
    return fail(error, "not a VGM file (no \"Vgm \" header)");
  }
  const uint32_t version = word_at(data + OFFSET_VERSION);
  if (version < FIRST_VERSION_WITH_YM3812) {
    return fail(error, "VGM version " + hex(version) + " has no YM3812 (1.51 or later needed)");
  }
  // The file may claim less than it holds, never more.
  uint64_t end = uint64_t(OFFSET_EOF) + word_at(data + OFFSET_EOF);
  if (end > size)
    return fail(error, "the header's end of file lies beyond the file's " + std::to_string(size) +
                           " bytes");
  if (end < OLD_DATA_START) end = size;
  uint64_t start = OLD_DATA_START;
  if (version >= FIRST_VERSION_WITH_DATA_OFFSET && word_at(data + OFFSET_DATA) != 0) {
    start = uint64_t(OFFSET_DATA) + word_at(data + OFFSET_DATA);
  }
  if (start > end) return fail(error, "the data offset lies beyond the end of the file");
  // Header fields past the data's start are not part of the header.
  const uint32_t clock = start >= OFFSET_YM3812 + 4 ? word_at(data + OFFSET_YM3812) : 0;
  if (clock == 0) return fail(error, "the VGM file drives no YM3812");
  if (clock & DUAL_CHIP_BIT) return fail(error, "the VGM file drives two YM3812s; one is played");
  if (clock != YM3812_CLOCK) {
    return fail(error, "YM3812 clock of " + std::to_string(clock) + " Hz; only " +
                           std::to_string(YM3812_CLOCK) + " Hz is played");
  }
  const uint32_t loop_field = word_at(data + OFFSET_LOOP);
  const uint64_t loop_at = loop_field ? uint64_t(OFFSET_LOOP) + loop_field : 0;
  if (loop_field && (loop_at < start || loop_at >= end)) {
    return fail(error, "the loop offset " + hex(loop_at) + " lies outside the command data");
  }

  uint64_t sample = 0;
  for (uint64_t at = start;;) {
    if (at == loop_at && loop_field) {
      stream.looped = true;
      stream.loop_sample = sample;
      stream.loop_write = stream.writes.size();
    }
    if (at >= end) return fail(error, "the command data ends without an end command (0x66)");
    const uint8_t cmd = data[at];
    auto need = [&](uint64_t n) { return at + n <= end; };
    if (cmd == soundfiles::VGM_END) break;
    if (cmd == soundfiles::VGM_YM3812_WRITE) {
      if (!need(3)) return fail(error, "the file ends inside the command at " + hex(at));
      stream.writes.push_back({sample, data[at + 1], data[at + 2]});
      at += 3;
    } else if (cmd == soundfiles::VGM_WAIT) {
      if (!need(3)) return fail(error, "the file ends inside the command at " + hex(at));
      sample += uint32_t(data[at + 1]) | uint32_t(data[at + 2]) << 8;
      at += 3;
    } else if (cmd == CMD_WAIT_NTSC || cmd == CMD_WAIT_PAL) {
      sample += cmd == CMD_WAIT_NTSC ? 735 : 882;
      ++at;
    } else if ((cmd & 0xF0) == soundfiles::VGM_WAIT_SHORT) {
      sample += (cmd & 0x0F) + 1u;
      ++at;
    } else {
      return fail(error, "command " + hex(cmd) + " at " + hex(at) +
                             " is not a YM3812 write or a wait; only YM3812 streams are played");
    }
    if (loop_field && at > loop_at && !stream.looped) {
      return fail(error, "the loop offset " + hex(loop_at) + " falls inside a command");
    }
  }
  stream.length = sample;
  if (stream.looped && stream.loop_sample == stream.length) {
    return fail(error, "the looped part is empty");
  }
  return true;
}

}  // namespace vgmplay
