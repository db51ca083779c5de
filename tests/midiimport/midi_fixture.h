// Small MIDI files for the tests: events gathered in any order, then put
// in time order (those at one time in the order given) and written by the
// export's SMF writer.
#ifndef TESTS_MIDIIMPORT_MIDI_FIXTURE_H
#define TESTS_MIDIIMPORT_MIDI_FIXTURE_H

#include <algorithm>
#include <string>
#include <vector>

#include "tools/midiexport/smf_writer.h"

namespace midi_fixture {

constexpr uint16_t kDivision = 480;  // a sixteenth note is 120 ticks
constexpr uint32_t kSixteenth = kDivision / 4;

class Track {
 public:
  void event(uint64_t at, std::initializer_list<uint8_t> bytes) {
    events_.push_back({at, std::vector<uint8_t>(bytes), false});
  }
  // A note keyed on at `at` for `length` sixteenths.
  void note(uint32_t at, uint8_t channel, uint8_t key, uint32_t length = 1) {
    event(uint64_t{at} * kSixteenth, {uint8_t(0x90 | channel), key, 100});
    event(uint64_t{at + length} * kSixteenth, {uint8_t(0x80 | channel), key, 0});
  }
  void tempo(uint64_t at, uint32_t microseconds) {
    events_.push_back(
        {at,
         {uint8_t(microseconds >> 16), uint8_t(microseconds >> 8), uint8_t(microseconds)},
         true});
  }
  midiexport::SmfTrack smf() const {
    std::vector<Event> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    midiexport::SmfTrack t;
    for (const Event& e : sorted) {
      if (e.tempo) {
        t.meta(e.at, midiexport::META_TEMPO, std::string(e.bytes.begin(), e.bytes.end()));
      } else if (e.bytes.size() == 2) {
        t.event(e.at, {e.bytes[0], e.bytes[1]});
      } else {
        t.event(e.at, {e.bytes[0], e.bytes[1], e.bytes[2]});
      }
    }
    t.finish(0);
    return t;
  }

 private:
  struct Event {
    uint64_t at;
    std::vector<uint8_t> bytes;
    bool tempo;
  };
  std::vector<Event> events_;
};

inline std::vector<uint8_t> file(const std::vector<Track>& tracks, int format = 1) {
  std::vector<midiexport::SmfTrack> smf;
  for (const Track& t : tracks) smf.push_back(t.smf());
  std::vector<uint8_t> bytes = midiexport::smf_file(kDivision, smf);
  bytes[9] = static_cast<uint8_t>(format);
  return bytes;
}

}  // namespace midi_fixture

#endif
