// Variable-length delta times, meta events and the file's chunks.
#include "tools/midiexport/smf_writer.h"

namespace midiexport {

namespace {

// Four groups of 7 bits, the longest delta time the format allows.
constexpr uint64_t LONGEST_DELTA = 0x0FFFFFFF;

// Writes the high groups first, with the top bit set on each but the last: 200 becomes 0x81 0x48.
// The do loop gives zero its one byte.
void put_number(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];  // 7 bits each, for any 32-bit value
  int n = 0;
  do {
    groups[n++] = uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(uint8_t(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

// High byte first: 480 in two bytes is 0x01 0xE0.
void put_be(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

void SmfTrack::delta_to(uint64_t time) {
  uint64_t delta = time > now_ ? time - now_ : 0;
  while (delta > LONGEST_DELTA) {
    put_number(bytes_, uint32_t(LONGEST_DELTA));
    // A delta time must be followed by an event, so an empty text event carries each full-length
    // piece of the pause.
    bytes_.insert(bytes_.end(), {0xFF, META_TEXT, 0x00});
    delta -= LONGEST_DELTA;
  }
  put_number(bytes_, uint32_t(delta));
  // The clock never runs back, so after an early event later deltas still count from the latest
  // time.
  if (time > now_) now_ = time;
}

void SmfTrack::event(uint64_t time, std::initializer_list<uint8_t> bytes) {
  delta_to(time);
  bytes_.insert(bytes_.end(), bytes);
}

void SmfTrack::meta(uint64_t time, uint8_t type, const std::string& data) {
  delta_to(time);
  bytes_.push_back(0xFF);
  bytes_.push_back(type);
  put_number(bytes_, uint32_t(data.size()));
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void SmfTrack::finish(uint64_t time) { meta(time, META_END_OF_TRACK, ""); }

std::vector<uint8_t> smf_file(uint16_t division, const std::vector<SmfTrack>& tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  // The header's body is 6 bytes: three two-byte fields.
  put_be(out, 6, 4);
  put_be(out, 1, 2);
  put_be(out, uint32_t(tracks.size()), 2);
  put_be(out, division, 2);
  for (const SmfTrack& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The length covers the end-of-track event, which finish has to have added before this.
    put_be(out, uint32_t(t.bytes().size()), 4);
    out.insert(out.end(), t.bytes().begin(), t.bytes().end());
  }
  return out;
}

}  // namespace midiexport
