// One walk over a song's event stream that gives the length of a pass.
#include "songdata/song_length.h"

#include "songdata/call_budget.h"
#include "songdata/song_reader.h"

SongLength song_length(const uint8_t* song, size_t size, int16_t gap) {
  SongLength length;
  SongHeader header;
  song_read_header(song, song + size, &header);
  SongCursor cursor;
  song_cursor_start(&cursor, &header, song + size);
  SongEvent event;
  CallBudget budget;
  call_budget_fill(&budget);
  while (song_cursor_next(&cursor, &event)) {
    if (!call_budget_take(&budget, event.kind)) {
      // The tick goes on at the next call, with a budget of its own.
      ++length.held_calls;
      call_budget_fill(&budget);
      call_budget_take(&budget, event.kind);
    }
    // A wait other than 0 ends the tick: the next events come at a later
    // tick's call.
    if (event.kind == SONG_EVENT_WAIT && event.word != 0) call_budget_fill(&budget);
  }
  length.reaches_end = event.kind != SONG_EVENT_UNKNOWN;
  length.end_tick = uint64_t{cursor.tick} + 1;
  length.pass_ticks = cursor.tick + uint64_t{song_gap_ticks(gap)};
  return length;
}

uint64_t pass_interrupts(const SongLength& length, int16_t divisor) {
  return length.pass_ticks * static_cast<uint64_t>(divisor > 0 ? divisor : 1) + length.held_calls;
}
