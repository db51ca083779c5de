// One walk over a song image for scrtool info.
#include "songinput/song_summary.h"

#include <algorithm>

#include "player/startup.h"
#include "songdata/song_length.h"
#include "songtime/song_time.h"

namespace songinput {

// Gathers a song image's header bytes, whole instrument records, events and pass time into one
// summary. The events come from a single cursor run, the time from a separate pass calculation
// after it. An image that ends before its instrument table, or holds fewer records than it claims,
// comes back early without events or times.
std::string note_name(int note) {
  static const char* const names[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                      "F#", "G",  "G#", "A",  "A#", "B"};
  return std::string(names[note % 12]) + std::to_string(note / 12 - 1);
}

SongSummary summarize(const uint8_t* data, size_t size) {
  SongSummary s;
  const uint8_t* const end = data + size;
  s.has_flag = size > SONG_RHYTHM_FLAG;
  s.rhythm_flag = s.has_flag ? data[SONG_RHYTHM_FLAG] : 0;
  s.has_count = size > SONG_INSTRUMENT_COUNT;
  s.instrument_count = s.has_count ? data[SONG_INSTRUMENT_COUNT] : 0;
  // The size test guards the unsigned subtraction, which would wrap for an image shorter than the
  // header.
  s.whole_records = size > SONG_INSTRUMENTS
                        ? unsigned(std::min<size_t>(s.instrument_count, (size - SONG_INSTRUMENTS) /
                                                                            INSTRUMENT_RECORD_SIZE))
                        : 0;
  SongHeader header;
  song_read_header(data, end, &header);
  if (size < SONG_INSTRUMENTS || s.whole_records < s.instrument_count) return s;
  s.stream_offset = size_t(header.stream - data);

  SongCursor cursor;
  song_cursor_start(&cursor, &header, end);
  for (;;) {
    // Tick and offset are taken before the call below moves the cursor on.
    ListedEvent listed{cursor.tick, size_t(cursor.at - data), {}};
    const bool more = song_cursor_next(&cursor, &listed.event);
    const SongEvent& e = listed.event;
    s.events.push_back(listed);
    if (e.kind == SONG_EVENT_NOTE || e.kind == SONG_EVENT_INSTRUMENT) {
      // The mask has 16 bits, so higher voice numbers are left out; voice 3 sets 0x0008.
      if (e.voice < 16) s.voices_used = uint16_t(s.voices_used | 1u << e.voice);
    }
    if (e.kind == SONG_EVENT_NOTE) {
      ++s.notes;
      if (s.lowest_note < 0 || e.value < s.lowest_note) s.lowest_note = e.value;
      if (e.value > s.highest_note) s.highest_note = e.value;
    }
    if (e.kind == SONG_EVENT_INSTRUMENT) ++s.instrument_changes;
    if (e.kind == SONG_EVENT_WAIT) ++s.waits;
    if (e.kind == SONG_EVENT_END) s.trailing_bytes = size_t(end - cursor.at) - EV_END_SIZE;
    // Tested last, so the event that ends or stops the stream is listed and counted too.
    if (!more) break;
  }
  const songtime::SongPass pass = songtime::scrplay_pass(data, size);
  s.restarts = pass.length.reaches_end;
  s.end_tick = pass.length.end_tick - 1;
  s.pass_ticks = pass.length.pass_ticks;
  s.pass_seconds = songtime::seconds_of(songtime::interrupt_cycles(pass.interrupts));
  return s;
}

}  // namespace songinput
