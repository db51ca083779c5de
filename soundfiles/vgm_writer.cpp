// VGM file assembly: header, YM3812 command stream, waits, loop point.
#include "vgm_writer.h"

#include <algorithm>
#include <cstdio>

#include "port_bus.h"

namespace audio {

namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

uint64_t VgmWriter::sample_at(uint64_t when) { return when * VGM_RATE / host::MASTER_HZ; }

void VgmWriter::wait_until(uint64_t when) {
  const uint64_t target = sample_at(when);
  while (sample_ < target) {
    const uint64_t gap = target - sample_;
    if (gap <= 16) {
      data_.push_back(static_cast<uint8_t>(VGM_WAIT_SHORT + gap - 1));
      sample_ = target;
    } else {
      const uint64_t step = gap > 0xFFFF ? 0xFFFF : gap;
      data_.push_back(VGM_WAIT);
      data_.push_back(static_cast<uint8_t>(step));
      data_.push_back(static_cast<uint8_t>(step >> 8));
      sample_ += step;
    }
  }
}

void VgmWriter::write(uint64_t when, uint8_t reg, uint8_t value) {
  wait_until(when);
  data_.push_back(VGM_YM3812_WRITE);
  data_.push_back(reg);
  data_.push_back(value);
}

void VgmWriter::set_loop(uint64_t when) {
  wait_until(when);
  has_loop_ = true;
  loop_sample_ = sample_;
  loop_offset_ = data_.size();
}

std::vector<uint8_t> VgmWriter::finish(uint64_t when) {
  wait_until(when);
  data_.push_back(VGM_END);
  std::vector<uint8_t> file(VGM_HEADER_SIZE + data_.size(), 0);
  std::copy(data_.begin(), data_.end(), file.begin() + VGM_HEADER_SIZE);
  file[0] = 'V';
  file[1] = 'g';
  file[2] = 'm';
  file[3] = ' ';
  put32(file, 0x04, static_cast<uint32_t>(file.size() - 0x04));
  put32(file, 0x08, 0x00000151);
  put32(file, 0x18, static_cast<uint32_t>(sample_));
  if (has_loop_) {
    put32(file, 0x1C, static_cast<uint32_t>(VGM_HEADER_SIZE + loop_offset_ - 0x1C));
    put32(file, 0x20, static_cast<uint32_t>(sample_ - loop_sample_));
  }
  put32(file, 0x34, VGM_HEADER_SIZE - 0x34);
  put32(file, 0x50, VGM_YM3812_CLOCK);
  return file;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace audio
