// Writes the song file format byte by byte.
#include "song_image.h"

#include <cmath>
#include <cstring>

std::vector<uint8_t> melodic_song(const std::vector<InstrumentRecord>& instruments,
                                  const std::vector<uint8_t>& voice_instrument, const std::vector<SongNote>& notes) {
  // The instrument count has one byte, so it must stay below 256.
  std::vector<uint8_t> song = {0, static_cast<uint8_t>(instruments.size())};
  for (const InstrumentRecord& record : instruments) {
    // The record goes in as it lies in memory, so the struct's layout is the file's layout.
    uint8_t bytes[sizeof(InstrumentRecord)];
    std::memcpy(bytes, &record, sizeof bytes);
    song.insert(song.end(), bytes, bytes + sizeof bytes);
  }
  for (size_t v = 0; v < voice_instrument.size(); ++v) {
    song.insert(song.end(), {EV_INSTRUMENT, static_cast<uint8_t>(v), voice_instrument[v]});
  }
  int now = 0;
  for (const SongNote& n : notes) {
    // Notes must come in tick order: ticks 0, 2 and 5 give waits of 2 and 3, while a note earlier
    // than `now` gets no wait and lands at `now`.
    if (n.tick > now) {
      uint16_t wait = static_cast<uint16_t>(n.tick - now);
      song.insert(song.end(), {EV_WAIT, static_cast<uint8_t>(wait), static_cast<uint8_t>(wait >> 8)});
      now = n.tick;
    }
    song.insert(song.end(), {EV_NOTE, n.voice, n.note, static_cast<uint8_t>(n.duration),
                             static_cast<uint8_t>(n.duration >> 8)});
  }
  song.push_back(EV_END);
  return song;
}

// Twelve notes make an octave: 69 gives 440 Hz, 57 gives 220 Hz.
double note_frequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
