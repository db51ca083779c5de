// Building the timeline: one walk over the stream with the song reader,
// then the sequencer's note rules replayed over as many passes as asked.
#include "tools/songtimeline/song_timeline.h"

#include <algorithm>
#include <array>

#include "fmdriver/fm_driver.h"
#include "player/startup.h"
#include "songdata/song_reader.h"
#include "songtime/song_time.h"

namespace songtimeline {

namespace {

// One event of a pass that the player performs, at its tick in the pass.
struct PassEvent {
  uint64_t tick;
  bool note;  // else an instrument change
  uint8_t voice;
  uint8_t value;  // note or instrument index
  uint16_t duration;
};

// The notes sounding on each voice, with the tick at which the countdown
// releases them (0: never).
class Voices {
 public:
  explicit Voices(Timeline& t) : t_(t) { open_.fill(NONE); }

  // The countdown at tick `tick`: releases what has run out by then.
  void count_down(uint64_t tick) {
    for (size_t v = 0; v < open_.size(); ++v) {
      if (open_[v] != NONE && due_[v] != 0 && due_[v] <= tick) end(v, due_[v], true, false);
    }
  }
  void key_on(const PassEvent& e, uint64_t tick) {
    if (open_[e.voice] != NONE) end(e.voice, tick, false, false);
    Note n;
    n.on = tick;
    n.on_seq = seq_++;
    n.voice = e.voice;
    n.note = e.value;
    open_[e.voice] = t_.notes.size();
    t_.notes.push_back(n);
    const int16_t left = static_cast<int16_t>(e.duration);
    due_[e.voice] = left > 0 ? tick + uint64_t(left) : 0;
  }
  void instrument(const PassEvent& e, uint64_t tick) {
    t_.instruments.push_back({tick, seq_++, e.voice, e.value});
  }
  // The latest tick at which a sounding note runs out; 0 if none does.
  uint64_t last_due() const {
    uint64_t last = 0;
    for (size_t v = 0; v < open_.size(); ++v) {
      if (open_[v] != NONE) last = std::max(last, due_[v]);
    }
    return last;
  }
  // Cuts what still sounds at the timeline's end.
  void cut(uint64_t tick) {
    count_down(tick);
    for (size_t v = 0; v < open_.size(); ++v) {
      if (open_[v] != NONE) end(v, tick, false, true);
    }
  }

 private:
  static constexpr size_t NONE = SIZE_MAX;
  void end(size_t v, uint64_t tick, bool released, bool open) {
    Note& n = t_.notes[open_[v]];
    n.off = tick;
    n.off_seq = seq_++;
    n.released = released;
    n.open = open;
    open_[v] = NONE;
  }

  Timeline& t_;
  std::array<size_t, SONG_VOICES> open_;
  std::array<uint64_t, SONG_VOICES> due_{};
  uint32_t seq_ = 0;
};

}  // namespace

int voices_of(const Timeline& t) { return t.rhythm ? SONG_VOICES : SONG_MELODIC_VOICES; }

bool is_percussion(const Timeline& t, int voice) {
  return t.rhythm && voice >= FM_FIRST_PERCUSSION && voice < SONG_VOICES;
}

const char* percussion_name(const Timeline& t, int voice) {
  static const char* const names[] = {"bass drum", "snare", "tom-tom", "cymbal", "hi-hat"};
  return is_percussion(t, voice) ? names[voice - FM_FIRST_PERCUSSION] : nullptr;
}

Timeline build(const uint8_t* song, size_t size, int16_t gap, uint32_t passes) {
  Timeline t;
  const uint8_t* const end = song + size;
  SongHeader header;
  song_read_header(song, end, &header);
  t.rhythm = header.rhythm != 0;
  t.instrument_count = header.instrument_count;

  std::vector<PassEvent> events;
  SongCursor cursor;
  song_cursor_start(&cursor, &header, end);
  SongEvent e;
  while (song_cursor_next(&cursor, &e)) {
    const bool note = e.kind == SONG_EVENT_NOTE;
    if (!note && e.kind != SONG_EVENT_INSTRUMENT) continue;
    const bool plays =
        e.voice < voices_of(t) && (note ? e.value < SONG_NOTES : e.value < t.instrument_count);
    if (!plays) continue;
    events.push_back({cursor.tick, note, e.voice, e.value, e.word});
  }
  t.end_read = cursor.tick;
  const uint64_t gap_ticks = song_gap_ticks(gap);
  t.loops = e.kind != SONG_EVENT_UNKNOWN && gap_ticks != 0;
  t.pass_ticks = t.end_read + gap_ticks;
  t.passes = t.loops ? std::max<uint32_t>(passes, 1) : 1;

  Voices voices(t);
  for (uint32_t k = 0; k < t.passes; ++k) {
    const uint64_t base = pass_start(t, k);
    for (const PassEvent& p : events) {
      const uint64_t tick = base + p.tick;
      voices.count_down(tick);
      if (p.note) {
        voices.key_on(p, tick);
      } else {
        voices.instrument(p, tick);
      }
    }
  }
  t.end = t.loops ? pass_start(t, t.passes) : std::max(t.pass_ticks, voices.last_due());
  voices.cut(t.end);
  return t;
}

double tick_seconds() { return songtime::tick_seconds(); }

}  // namespace songtimeline
