// One walk over a song's event stream that gives the length of a pass.
#include "songdata/song_length.h"

#include "songdata/song_reader.h"

SongLength song_length(const uint8_t* song, size_t size, int16_t gap) {
  SongLength length;
  SongHeader header;
  song_read_header(song, song + size, &header);
  SongCursor cursor;
  song_cursor_start(&cursor, &header, song + size);
  SongEvent event;
  while (song_cursor_next(&cursor, &event)) {
  }
  length.reaches_end = event.kind != SONG_EVENT_UNKNOWN;
  length.end_tick = uint64_t{cursor.tick} + 1;
  length.pass_ticks = cursor.tick + uint64_t{song_gap_ticks(gap)};
  return length;
}

uint64_t pass_interrupts(const SongLength& length, int16_t divisor) {
  return length.pass_ticks * static_cast<uint64_t>(divisor > 0 ? divisor : 1);
}
