// VGM file assembly: header, YM3812 command stream, waits, loop point, tag.
#include "soundfiles/vgm_writer.h"

#include <algorithm>

#include "hostio/utf8.h"
#include "platform/host/port_bus.h"

namespace soundfiles {

namespace {

// Turns timed register writes into a VGM command stream. The constructor keeps a zeroed header's
// space; write() brings the stream up to its time with wait_until() and adds its command through
// put(), which gathers bytes until flush() sends them to the OutputFile. set_loop() notes the
// place reached, and finish() adds the end command and the tag before writing the real header over
// the kept space. The first error stays in error_ and makes later calls return false.
constexpr size_t BUFFER_SIZE = 1 << 16;
// Offsets in the file are 32-bit.
constexpr uint64_t VGM_MAX_SIZE = 0xFFFFFFFFull;

void put32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// UTF-8 to zero-terminated UTF-16LE; a byte that does not start a valid
// sequence becomes U+FFFD.
void put_utf16(std::vector<uint8_t>& out, const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    const uint32_t c = hostio::utf8_decode(text, i, &len);
    if (c >= 0x10000) {
      // Code points past U+FFFF take a surrogate pair: U+1F3B5 less 0x10000 is 0xF3B5, whose upper
      // bits give 0xD83C and lower ten 0xDFB5.
      put16(out, uint16_t(0xD800 + ((c - 0x10000) >> 10)));
      put16(out, uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      put16(out, uint16_t(c));
    }
    i += len;
  }
  put16(out, 0);
}

}  // namespace

std::vector<uint8_t> vgm_gd3(const VgmTag& tag) {
  // The Japanese forms, the game, the author and the date stay empty.
  std::string fields[GD3_FIELDS];
  fields[size_t(Gd3Field::title)] = tag.title;
  fields[size_t(Gd3Field::system)] = tag.system;
  fields[size_t(Gd3Field::made_by)] = tag.made_by;
  fields[size_t(Gd3Field::notes)] = tag.notes;
  // Room for the tag's header comes first and is filled after the strings, when their total length
  // is known.
  std::vector<uint8_t> block(GD3_HEADER_SIZE, 0);
  for (const std::string& field : fields) put_utf16(block, field);
  std::copy_n("Gd3 ", 4, block.begin());
  put32(block.data() + 4, GD3_VERSION);
  put32(block.data() + 8, uint32_t(block.size() - GD3_HEADER_SIZE));
  return block;
}

VgmWriter::VgmWriter(OutputFile& out) : out_(out) {
  buffer_.reserve(BUFFER_SIZE);
  const std::vector<uint8_t> header(VGM_HEADER_SIZE, 0);
  if (!out_.write(header.data(), header.size())) error_ = out_.error();
}

// Rounds down: 14,318,180 cycles, one second, give 44,100, and one cycle less gives 44,099.
uint64_t VgmWriter::sample_at(uint64_t when) { return when * VGM_RATE / host::MASTER_HZ; }

bool VgmWriter::flush() {
  if (!error_.empty()) return false;
  if (!buffer_.empty() && !out_.write(buffer_.data(), buffer_.size())) {
    error_ = out_.error();
    return false;
  }
  buffer_.clear();
  return true;
}

bool VgmWriter::put(const uint8_t* bytes, size_t n) {
  if (!error_.empty()) return false;
  // written_ includes bytes still in the buffer, so the limit stops a command before it is stored,
  // and offsets taken from written_ hold without a flush.
  if (written_ + n > VGM_MAX_SIZE) {
    error_ = "the VGM file would pass 4 GiB, the most its 32-bit offsets can address";
    return false;
  }
  // A block larger than the whole buffer is still taken in one piece: after the flush the vector
  // grows to fit it.
  if (buffer_.size() + n > BUFFER_SIZE && !flush()) return false;
  buffer_.insert(buffer_.end(), bytes, bytes + n);
  written_ += n;
  return true;
}

bool VgmWriter::wait_until(uint64_t when) {
  const uint64_t target = sample_at(when);
  // A time in the sample already reached adds no wait, so writes that share a sample follow one
  // another directly.
  while (sample_ < target) {
    const uint64_t gap = target - sample_;
    // One byte covers 1 to 16 samples: a gap of 5 becomes 0x74.
    if (gap <= 16) {
      const uint8_t command = static_cast<uint8_t>(VGM_WAIT_SHORT + gap - 1);
      if (!put(&command, 1)) return false;
      sample_ = target;
    } else {
      // Longer gaps are split at the 16-bit limit: 100,000 samples become waits of 65,535 and
      // 34,465.
      const uint64_t step = gap > 0xFFFF ? 0xFFFF : gap;
      const uint8_t command[] = {VGM_WAIT, uint8_t(step), uint8_t(step >> 8)};
      if (!put(command, sizeof command)) return false;
      sample_ += step;
    }
  }
  return error_.empty();
}

bool VgmWriter::write(uint64_t when, uint8_t reg, uint8_t value) {
  const uint8_t command[] = {VGM_YM3812_WRITE, reg, value};
  return wait_until(when) && put(command, sizeof command);
}

bool VgmWriter::set_loop(uint64_t when) {
  // The waits up to `when` must come before the loop offset is taken, or each repeat would play
  // them again.
  if (!wait_until(when)) return false;
  has_loop_ = true;
  loop_sample_ = sample_;
  loop_offset_ = written_;
  return true;
}

bool VgmWriter::finish(uint64_t when, const VgmTag& tag) {
  const uint8_t end = VGM_END;
  if (!wait_until(when) || !put(&end, 1)) return false;
  const uint64_t gd3_offset = written_;
  const std::vector<uint8_t> gd3 = vgm_gd3(tag);
  if (!put(gd3.data(), gd3.size()) || !flush()) return false;
  if (sample_ > 0xFFFFFFFFull) {
    error_ = "the VGM file would hold more than 2^32 samples";
    return false;
  }
  uint8_t header[VGM_HEADER_SIZE] = {'V', 'g', 'm', ' '};
  // The offset counts from its own field, so a file of 1,000 bytes stores 996.
  put32(header + VGM_OFFSET_EOF, uint32_t(written_ - VGM_OFFSET_EOF));
  put32(header + VGM_OFFSET_VERSION, VGM_VERSION_WRITTEN);
  put32(header + VGM_OFFSET_GD3, uint32_t(gd3_offset - VGM_OFFSET_GD3));
  put32(header + VGM_OFFSET_TOTAL, uint32_t(sample_));
  // Without a loop point both fields stay 0, which means no loop in VGM.
  if (has_loop_) {
    put32(header + VGM_OFFSET_LOOP, uint32_t(loop_offset_ - VGM_OFFSET_LOOP));
    put32(header + VGM_OFFSET_LOOP_SAMPLES, uint32_t(sample_ - loop_sample_));
  }
  put32(header + VGM_OFFSET_DATA, uint32_t(VGM_HEADER_SIZE - VGM_OFFSET_DATA));
  put32(header + VGM_OFFSET_YM3812, VGM_YM3812_CLOCK);
  if (!out_.write_at(0, header, sizeof header)) {
    error_ = out_.error();
    return false;
  }
  return true;
}

}  // namespace soundfiles
