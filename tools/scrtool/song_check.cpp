// The song file check: one pass over header, table and stream, stopping
// at the first rule broken.
#include "song_check.h"

#include "song_reader.h"

namespace song_check {

namespace {

// Takes the result by value, so warnings gathered before the break still reach the caller beside
// the finding.
Result broken(Result r, int rule, size_t offset, std::string what) {
  r.valid = false;
  r.broken = Finding{rule, offset, std::move(what)};
  return r;
}

}  // namespace

// Tests run in the order that makes the next read legal: size before the flag byte, header length
// before the instrument count, table length before the stream. With size 0 nothing is read through
// data.
Result check(const uint8_t* data, size_t size) {
  Result r;
  if (size > PLATFORM_HEAP_SIZE) {
    // An oversized file only earns a warning, so the pass goes on and can still find a broken
    // rule.
    r.warnings.push_back({0, 0, std::to_string(size) + " bytes do not fit the player's " +
                                    std::to_string(PLATFORM_HEAP_SIZE) + "-byte heap"});
  }
  if (size == 0) {
    return broken(r, 1, 0, "the file is empty: no rhythm flag");
  }
  if (data[SONG_RHYTHM_FLAG] > 1) {
    return broken(r, 1, 0, "rhythm flag " + std::to_string(data[0]) + " is neither 0 nor 1");
  }
  const int voices = data[SONG_RHYTHM_FLAG] ? SONG_VOICES : SONG_MELODIC_VOICES;
  if (size < SONG_INSTRUMENTS) {
    return broken(r, 9, size, "the file ends inside the header");
  }
  const unsigned count = data[SONG_INSTRUMENT_COUNT];
  // The count is one byte, so the table holds at most 255 records and this sum cannot overflow.
  const size_t stream = SONG_INSTRUMENTS + size_t(INSTRUMENT_RECORD_SIZE) * count;
  if (size < stream) {
    return broken(r, 9, size, "the file ends inside the instrument table of " +
                                  std::to_string(count) + " records");
  }

  bool after_wait = false;
  int last_key = -1;  // voice * 2 (+1 for a note) of the tick's last event
  const uint8_t* const end = data + size;
  const uint8_t* at = data + stream;
  // Only a return leaves this loop: the first broken rule, or an EV_END that passes its checks.
  while (true) {
    const size_t offset = size_t(at - data);
    SongEvent e;
    song_read_event(at, end, &e);
    switch (e.kind) {
      case SONG_EVENT_NO_END:
        return broken(r, 3, size, "the stream ends without EV_END");
      case SONG_EVENT_UNKNOWN:
        return broken(r, 3, offset, "unknown event code " + std::to_string(e.code));
      case SONG_EVENT_CUT_SHORT:
        return broken(r, 3, offset, "the file ends inside an event");
      case SONG_EVENT_END:
        if (after_wait) {
          return broken(r, 7, offset, "EV_END follows an EV_WAIT");
        }
        // With EV_END at offset 100 of a 103-byte file, end - at is 3, so 2 bytes are reported
        // from offset 101.
        if (end - at > EV_END_SIZE) {
          return broken(r, 9, offset + 1, std::to_string(end - at - 1) + " bytes follow EV_END");
        }
        return r;
      case SONG_EVENT_WAIT:
        if (e.word == 0 || e.word > SONG_LONGEST_WAIT) {
          return broken(r, 7, offset, "wait of " + std::to_string(e.word) + " ticks is not 1-32767");
        }
        if (after_wait) {
          return broken(r, 7, offset, "EV_WAIT follows an EV_WAIT");
        }
        after_wait = true;
        // A wait opens a new tick, so voices may start again from 0.
        last_key = -1;
        break;
      default: {
        if (e.voice >= voices) {
          return broken(r, 4, offset, "voice " + std::to_string(e.voice) + " in " +
                                          (voices == SONG_MELODIC_VOICES ? "melodic" : "rhythm") +
                                          " mode");
        }
        if (e.kind == SONG_EVENT_INSTRUMENT && e.value >= count) {
          return broken(r, 5, offset, "instrument index " + std::to_string(e.value) + " of " +
                                          std::to_string(count) + " instruments");
        }
        // Strictly rising keys enforce rule 6 with one comparison. Voice 3 gives 6 for an
        // instrument and 7 for a note, voice 4 starts at 8; a repeated note (7 after 7) or an
        // instrument after its note (6 after 7) is refused.
        const int key = e.voice * 2 + (e.kind == SONG_EVENT_NOTE ? 1 : 0);
        if (key <= last_key) {
          return broken(r, 6, offset, "voice " + std::to_string(e.voice) +
                                          " out of order within its tick");
        }
        last_key = key;
        // A note without pitch has already taken its key, so a second note for that voice in the
        // tick is still refused.
        if (e.kind == SONG_EVENT_NOTE && e.value >= SONG_NOTES) {
          r.warnings.push_back({0, offset, "note " + std::to_string(e.value) +
                                               " has no pitch; the player skips it"});
        }
        after_wait = false;
      }
    }
    at += e.size;
  }
}

}  // namespace song_check
