// A Standard MIDI File writer, just what the export needs: tracks of
// events at absolute times, written as format 1 with delta times.
//
//   file   "MThd" len=6 | format | track count | division (ticks per quarter)
//   track  "MTrk" len | (delta time, event)... | delta, FF 2F 00 (end of track)
//
// Delta times are variable-length numbers of at most 28 bits; a longer
// pause is split by empty text events, which nothing sounds.
#ifndef TOOLS_MIDIEXPORT_SMF_WRITER_H
#define TOOLS_MIDIEXPORT_SMF_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace midiexport {

class SmfTrack {
 public:
  // Events come in time order; one at an earlier time than the last is a
  // caller's fault and is put at the last time.
  void event(uint64_t time, std::initializer_list<uint8_t> bytes);
  void meta(uint64_t time, uint8_t type, const std::string& data);
  // Closes the track with its end at `time` (or at its last event's).
  void finish(uint64_t time);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void delta_to(uint64_t time);
  std::vector<uint8_t> bytes_;
  uint64_t now_ = 0;
};

// Meta event types.
enum : uint8_t {
  META_TEXT = 0x01,
  META_TRACK_NAME = 0x03,
  META_INSTRUMENT_NAME = 0x04,
  META_MARKER = 0x06,
  META_END_OF_TRACK = 0x2F,
  META_TEMPO = 0x51,
  META_TIME_SIGNATURE = 0x58,
};

// The whole file, format 1, from finished tracks.
std::vector<uint8_t> smf_file(uint16_t division, const std::vector<SmfTrack>& tracks);

}  // namespace midiexport

#endif
