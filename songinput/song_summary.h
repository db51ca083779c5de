// What scrtool info says about a song image, gathered in one walk of the
// song reader: the header, the instrument table, every event with the
// tick at which the player reads it, counts, voices, note range, the
// length of one pass, and how the stream ends.
#ifndef SONGINPUT_SONG_SUMMARY_H
#define SONGINPUT_SONG_SUMMARY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "songdata/song_reader.h"

namespace songinput {

struct ListedEvent {
  uint32_t tick;
  size_t offset;
  SongEvent event;  // kind SONG_EVENT_... as the reader takes it
};

struct SongSummary {
  bool has_flag = false;  // the image holds byte 0
  uint8_t rhythm_flag = 0;
  bool has_count = false;           // the image holds byte 1
  unsigned instrument_count = 0;    // as byte 1 says
  unsigned whole_records = 0;       // records the image holds in full
  size_t stream_offset = 0;         // the first event's offset (0: no stream)
  std::vector<ListedEvent> events;  // the last one ends or stops the stream
  unsigned notes = 0, instrument_changes = 0, waits = 0;
  uint16_t voices_used = 0;  // bit v: voice v has a note or instrument change
  int lowest_note = -1, highest_note = -1;
  bool restarts = true;     // false when the stream stops on an unknown code
  uint64_t end_tick = 0;    // tick at which the end is read (or the stream stops)
  uint64_t pass_ticks = 0;  // end tick plus the loop gap
  double pass_seconds = 0;
  size_t trailing_bytes = 0;  // bytes after EV_END
};

SongSummary summarize(const uint8_t* data, size_t size);

// "C4" for note 60 (A4, 440 Hz, is note 69).
std::string note_name(int note);

}  // namespace songinput

#endif
