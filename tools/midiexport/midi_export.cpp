// From the timeline to the tracks of the MIDI file.
#include "tools/midiexport/midi_export.h"

#include <algorithm>
#include <cmath>

#include "fmdriver/fm_driver.h"
#include "tools/midiexport/smf_writer.h"

namespace midiexport {

namespace {

// General MIDI drum keys of percussion voices 6-10: bass drum, snare,
// tom-tom, cymbal, hi-hat.
constexpr uint8_t DRUM_KEYS[] = {36, 38, 45, 49, 42};

// Status bytes of channel events; the low four bits are zero so that a channel from 0 to 15 can be
// ORed in.
enum : uint8_t { NOTE_OFF = 0x80, NOTE_ON = 0x90, PROGRAM_CHANGE = 0xC0 };

// Scales by 480 / 4 = 120, so song tick 3 lands at MIDI time 360 with no rounding.
uint64_t midi_time(uint64_t tick) { return tick * TICKS_PER_SONG_TICK; }

// One thing a voice's track does, in the player's order.
struct Item {
  uint64_t tick;
  // Orders the items that share a tick, such as one note's end and the next one's start.
  uint32_t seq;
  enum { on, off, instrument } what;
  // The note for on and off, the instrument index for instrument.
  uint8_t value;
};

SmfTrack tempo_track(const songtimeline::Timeline& t, const std::string& name) {
  SmfTrack track;
  track.meta(0, META_TRACK_NAME, name);
  // The denominator is stored as a power of two (2 means 4), followed by 24 MIDI clocks per click
  // and 8 thirty-second notes per quarter.
  track.meta(0, META_TIME_SIGNATURE, std::string{4, 2, 24, 8});
  const uint32_t us = tempo_microseconds();
  // The tempo is a 24-bit number, high byte first. Building the string from a list keeps any zero
  // byte as data.
  track.meta(0, META_TEMPO, std::string{char(us >> 16), char(us >> 8), char(us)});
  for (uint32_t k = 0; k < t.passes; ++k) {
    const uint64_t base = songtimeline::pass_start(t, k);
    if (k > 0) track.meta(midi_time(base), META_MARKER, "restart, pass " + std::to_string(k + 1));
    track.meta(midi_time(base + t.end_read), META_MARKER, t.loops ? "loop gap" : "stream stops");
  }
  track.finish(midi_time(t.end));
  return track;
}

SmfTrack voice_track(const songtimeline::Timeline& t, int voice) {
  std::vector<Item> items;
  for (const songtimeline::Note& n : t.notes) {
    if (n.voice != voice) continue;
    items.push_back({n.on, n.on_seq, Item::on, n.note});
    items.push_back({n.off, n.off_seq, Item::off, n.note});
  }
  for (const songtimeline::InstrumentChange& c : t.instruments) {
    if (c.voice == voice) items.push_back({c.tick, c.seq, Item::instrument, c.index});
  }
  // The items were gathered by kind, while SmfTrack needs rising times. std::sort does not keep
  // the order of equal elements, so seq has to settle ties within a tick.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.seq < b.seq;
  });

  SmfTrack track;
  const bool drum = songtimeline::is_percussion(t, voice);
  std::string name = "voice " + std::to_string(voice);
  if (drum) name += std::string(" ") + songtimeline::percussion_name(t, voice);
  track.meta(0, META_TRACK_NAME, name);
  const uint8_t channel = channel_of(t, voice);
  for (const Item& i : items) {
    const uint64_t time = midi_time(i.tick);
    const uint8_t key = key_of(t, voice, i.value);
    switch (i.what) {
      case Item::on: track.event(time, {uint8_t(NOTE_ON | channel), key, NOTE_VELOCITY}); break;
      case Item::off: track.event(time, {uint8_t(NOTE_OFF | channel), key, 0}); break;
      case Item::instrument:
        track.meta(time, META_INSTRUMENT_NAME, "instrument " + std::to_string(i.value));
        // A data byte has seven bits, so an index of 128 or more would read as a status byte; the
        // text event above still records it. Drum voices share one channel, where a program change
        // would affect them all.
        if (!drum && i.value < 128) track.event(time, {uint8_t(PROGRAM_CHANGE | channel), i.value});
        break;
    }
  }
  track.finish(midi_time(t.end));
  return track;
}

}  // namespace

// DIVISION / TICKS_PER_SONG_TICK is 4, so this is the length of four song ticks in microseconds.
uint32_t tempo_microseconds() {
  return uint32_t(
      std::lround(songtimeline::tick_seconds() * 1e6 * (DIVISION / TICKS_PER_SONG_TICK)));
}

uint8_t channel_of(const songtimeline::Timeline& t, int voice) {
  return songtimeline::is_percussion(t, voice) ? DRUM_CHANNEL : uint8_t(voice);
}

uint8_t key_of(const songtimeline::Timeline& t, int voice, uint8_t note) {
  // A percussion voice has one fixed key whatever its note: the first percussion voice gives 36,
  // the next 38.
  return songtimeline::is_percussion(t, voice) ? DRUM_KEYS[voice - FM_FIRST_PERCUSSION] : note;
}

std::vector<uint8_t> export_midi(const songtimeline::Timeline& t, const std::string& name) {
  // Format 1 expects the tempo map in the first track, so this one goes in ahead of the voices.
  std::vector<SmfTrack> tracks{tempo_track(t, name)};
  for (int v = 0; v < songtimeline::voices_of(t); ++v) {
    const bool plays = std::any_of(t.notes.begin(), t.notes.end(),
                                   [v](const songtimeline::Note& n) { return n.voice == v; });
    // A voice without notes gets no track, even if it has instrument changes.
    if (plays) tracks.push_back(voice_track(t, v));
  }
  return smf_file(DIVISION, tracks);
}

}  // namespace midiexport
