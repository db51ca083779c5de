// Our reader of standard MIDI files (format 0 and 1): the header, every
// track's events in time order with running status, the tempo changes;
// system exclusive, meta events other than tempo, unknown chunks and
// format 2 files are stepped over or refused. Bounded: a file of at most
// MIDI_LONGEST_FILE bytes, at most MIDI_MOST_EVENTS events kept, no read
// outside the bytes.
//
// Header chunk "MThd", length 6 or more (big-endian):
//   word format (0, 1; 2 refused)   word tracks   word division
//   division: bit 15 clear, ticks a quarter note; set, -frames a second
//   in the high byte and ticks a frame in the low one
// Track chunk "MTrk": events, each a variable-length delta time (at most
// 4 bytes of 7 bits) then a status byte (or the running one) and its data.
#ifndef MIDIIMPORT_MIDI_FILE_H
#define MIDIIMPORT_MIDI_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace midiimport {

enum : uint32_t {
  MIDI_LONGEST_FILE = 16u << 20,
  MIDI_MOST_EVENTS = 1u << 20,
  MIDI_DEFAULT_TEMPO = 500000,  // microseconds a quarter note
};

enum class MidiKind : uint8_t { note_on, note_off, program, tempo };

struct MidiEvent {
  uint64_t tick = 0;  // file ticks from the start
  MidiKind kind = MidiKind::note_on;
  uint8_t channel = 0;  // 0-15; channel 10 is 9
  uint8_t key = 0;      // note, or program
  uint32_t tempo = 0;   // microseconds a quarter note (tempo events)
};

struct MidiFile {
  uint16_t format = 0;
  uint16_t tracks = 0;
  uint16_t division = 0;          // ticks a quarter note, when not SMPTE
  double smpte_tick_seconds = 0;  // seconds a tick, for a SMPTE division; else 0
  std::vector<MidiEvent> events;  // every track's, merged in time order
  uint64_t last_tick = 0;         // the latest event of any track
};

// Reads the file; false (and `why` says what, and where) when it is not
// one this reader takes.
bool read_midi(const uint8_t* bytes, size_t size, MidiFile* out, std::string* why);

// Seconds from the start to a file tick, through the file's tempo changes.
class MidiClock {
 public:
  explicit MidiClock(const MidiFile& file);
  double seconds(uint64_t tick) const;

 private:
  struct Change {
    uint64_t tick;
    double seconds;
    double tick_seconds;
  };
  std::vector<Change> changes_;
};

}  // namespace midiimport

#endif
