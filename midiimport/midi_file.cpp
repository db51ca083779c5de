// Reading standard MIDI files within bounds.
#include "midiimport/midi_file.h"

#include <algorithm>
#include <cstring>

namespace midiimport {

namespace {

// A cursor over bytes[pos, end) that keeps pos <= end. take compares n with what is left instead
// of adding it to pos, so a huge length from the file cannot wrap past the test.
struct Reader {
  const uint8_t* bytes;
  size_t end;
  size_t pos;
  bool take(size_t n) {
    if (end - pos < n) return false;
    pos += n;
    return true;
  }
};

// Big-endian number of n bytes, n at most 4; the caller has checked that they are there. 00 00 01
// E0 gives 480.
uint32_t be(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Seven bits a byte, high part first, the top bit meaning that more follows: 81 48 gives 1 * 128 +
// 72 = 200. On false the cursor stays where reading stopped, which the callers' messages report.
bool take_varlen(Reader* r, uint32_t* value) {
  *value = 0;
  for (int i = 0; i < 4; ++i) {
    if (r->pos >= r->end) return false;
    const uint8_t b = r->bytes[r->pos++];
    *value = (*value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Data bytes of a channel message by its high nibble.
int data_bytes(uint8_t status) {
  return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
}

std::string at(size_t pos) { return " at byte " + std::to_string(pos); }

// Appends one track's events to those of the tracks before it, at ticks counted from the track's
// own start; read_midi merges them afterwards. The reader is a copy, so the caller steps over the
// chunk by its length, wherever this stops.
bool read_track(Reader r, MidiFile* file, std::string* why) {
  uint64_t tick = 0;
  uint8_t running = 0;
  while (r.pos < r.end) {
    uint32_t delta;
    if (!take_varlen(&r, &delta)) {
      *why = "a delta time runs past its track or past 4 bytes" + at(r.pos);
      return false;
    }
    tick += delta;
    // Events that are not kept count too, the end of track among them, because pair_notes lets a
    // note without a note-off last until here.
    file->last_tick = std::max(file->last_tick, tick);
    if (r.pos >= r.end) {
      *why = "a track ends inside an event" + at(r.pos);
      return false;
    }
    // Only looked at so far. After 90 3C 40, an event starting with 3E is a data byte: it stays
    // unread and the channel branch takes it as the key under status 90.
    uint8_t status = r.bytes[r.pos];
    if (status & 0x80) {
      ++r.pos;
    } else if (running) {
      status = running;
    } else {
      *why = "a data byte comes with no status to run on" + at(r.pos);
      return false;
    }
    if (status == 0xFF) {
      running = 0;
      const size_t type_at = r.pos;
      uint32_t length;
      if (!r.take(1) || !take_varlen(&r, &length) || !r.take(length)) {
        *why = "a meta event runs past its track" + at(type_at);
        return false;
      }
      const uint8_t type = r.bytes[type_at];
      // Leaves the event loop, so bytes after the end of track within the chunk are ignored.
      if (type == 0x2F) break;  // end of track
      if (type == 0x51 && length == 3) {
        MidiEvent e;
        e.tick = tick;
        e.kind = MidiKind::tempo;
        // The payload has been taken, so its three bytes lie just before pos: 07 A1 20 gives
        // 500,000.
        e.tempo = be(r.bytes + r.pos - 3, 3);
        // A zero tempo would make ticks last no time at all.
        if (e.tempo == 0) e.tempo = 1;
        file->events.push_back(e);
      }
    } else if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t length;
      if (!take_varlen(&r, &length) || !r.take(length)) {
        *why = "a system exclusive message runs past its track" + at(r.pos);
        return false;
      }
    } else if (status >= 0xF0) {
      *why = "a system message has no place in a file" + at(r.pos);
      return false;
    } else {
      running = status;
      const int n = data_bytes(status);
      if (!r.take(static_cast<size_t>(n))) {
        *why = "a channel message runs past its track" + at(r.pos);
        return false;
      }
      const uint8_t* d = r.bytes + r.pos - n;
      if ((d[0] | (n == 2 ? d[1] : 0)) & 0x80) {
        *why = "a channel message's data byte has its top bit set" + at(r.pos - n);
        return false;
      }
      MidiEvent e;
      e.tick = tick;
      e.channel = status & 0x0F;
      e.key = d[0];
      switch (status & 0xF0) {
        // A note-on of velocity 0 is a note-off by the MIDI standard.
        case 0x90: e.kind = d[1] ? MidiKind::note_on : MidiKind::note_off; break;
        case 0x80: e.kind = MidiKind::note_off; break;
        case 0xC0: e.kind = MidiKind::program; break;
        // Goes on with the next event of the track; the data bytes are already taken, so nothing
        // is pushed.
        default: continue;  // aftertouch, controllers, pitch bend
      }
      file->events.push_back(e);
    }
    if (file->events.size() > MIDI_MOST_EVENTS) {
      *why = "the file holds more than " + std::to_string(MIDI_MOST_EVENTS) + " notes and changes";
      return false;
    }
  }
  return true;
}

}  // namespace

bool read_midi(const uint8_t* bytes, size_t size, MidiFile* out, std::string* why) {
  if (size > MIDI_LONGEST_FILE) {
    *why = "the file is longer than " + std::to_string(MIDI_LONGEST_FILE) + " bytes";
    return false;
  }
  // The size test comes first: it covers the header reads below and keeps size - 8 from wrapping.
  if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0 || be(bytes + 4, 4) < 6 ||
      be(bytes + 4, 4) > size - 8) {
    *why = "not a standard MIDI file: no MThd header of 6 bytes or more";
    return false;
  }
  MidiFile file;
  file.format = static_cast<uint16_t>(be(bytes + 8, 2));
  file.tracks = static_cast<uint16_t>(be(bytes + 10, 2));
  const uint16_t division = static_cast<uint16_t>(be(bytes + 12, 2));
  if (file.format > 1) {
    *why = "a MIDI file of format " + std::to_string(file.format) + "; formats 0 and 1 are read";
    return false;
  }
  if (division & 0x8000) {
    // The high byte is minus the frame rate: E7 28 is 25 frames of 40 ticks, 0.001 s a tick. A
    // rate of 29 stands for 29.97.
    const int fps = -static_cast<int8_t>(division >> 8);
    const int per_frame = division & 0xFF;
    if (fps <= 0 || per_frame == 0) {
      *why = "the file's time division counts no ticks";
      return false;
    }
    file.smpte_tick_seconds = 1.0 / (fps == 29 ? 29.97 : fps) / per_frame;
  } else if (division == 0) {
    *why = "the file's time division counts no ticks";
    return false;
  }
  file.division = division;

  // Starts after the header's stated length, so a header longer than 6 bytes is stepped over
  // whole.
  size_t pos = 8 + be(bytes + 4, 4);
  uint16_t found = 0;
  while (pos < size && found < file.tracks) {
    if (size - pos < 8) {
      *why = "a chunk header is cut short" + at(pos);
      return false;
    }
    const uint32_t length = be(bytes + pos + 4, 4);
    if (length > size - pos - 8) {
      *why = "a chunk runs past the end of the file" + at(pos);
      return false;
    }
    if (std::memcmp(bytes + pos, "MTrk", 4) == 0) {
      ++found;
      if (!read_track(Reader{bytes, pos + 8 + length, pos + 8}, &file, why)) return false;
    }
    pos += 8 + length;  // other chunks are stepped over
  }
  if (found < file.tracks) {
    *why = "the file ends after " + std::to_string(found) + " of its " +
           std::to_string(file.tracks) + " tracks";
    return false;
  }
  // Stable, so events of one tick keep their order within a track: a note-off written before a
  // note-on of the same key still ends the older note in pair_notes.
  std::stable_sort(file.events.begin(), file.events.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
  *out = std::move(file);
  return true;
}

MidiClock::MidiClock(const MidiFile& file) {
  if (file.smpte_tick_seconds > 0) {
    changes_.push_back(Change{0, 0, file.smpte_tick_seconds});
    return;
  }
  const double per_quarter = 1e-6 / file.division;
  changes_.push_back(Change{0, 0, double{MIDI_DEFAULT_TEMPO} * per_quarter});
  for (const MidiEvent& e : file.events) {
    if (e.kind != MidiKind::tempo) continue;
    const Change& last = changes_.back();
    const double s = last.seconds + double(e.tick - last.tick) * last.tick_seconds;
    // Of several tempos at one tick the last holds; one at tick 0 replaces the default.
    if (e.tick == last.tick) changes_.pop_back();
    changes_.push_back(Change{e.tick, s, e.tempo * per_quarter});
  }
}

double MidiClock::seconds(uint64_t tick) const {
  // Finds the first change after the tick; the one before it is in force. The entry at tick 0
  // ensures that there is one before.
  auto it = std::upper_bound(changes_.begin(), changes_.end(), tick,
                             [](uint64_t t, const Change& c) { return t < c.tick; });
  const Change& c = *(it - 1);
  return c.seconds + double(tick - c.tick) * c.tick_seconds;
}

}  // namespace midiimport
