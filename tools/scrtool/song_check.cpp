// The song file check: one pass over header, table and stream, stopping
// at the first rule broken.
#include "song_check.h"

#include "song_format.h"

namespace song_check {

namespace {

constexpr int MELODIC_VOICES = 9;
constexpr int RHYTHM_VOICES = 11;
constexpr int PITCHED_NOTES = 108;
constexpr int LONGEST_WAIT = 32767;

uint16_t word_at(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

Result broken(Result r, int rule, size_t offset, std::string what) {
  r.valid = false;
  r.broken = Finding{rule, offset, std::move(what)};
  return r;
}

}  // namespace

Result check(const uint8_t* data, size_t size) {
  Result r;
  if (size > PLAYER_HEAP_BYTES) {
    r.warnings.push_back({0, 0, std::to_string(size) + " bytes do not fit the player's " +
                                    std::to_string(PLAYER_HEAP_BYTES) + "-byte heap"});
  }
  if (size == 0) {
    return broken(r, 1, 0, "the file is empty: no rhythm flag");
  }
  if (data[SONG_RHYTHM_FLAG] > 1) {
    return broken(r, 1, 0, "rhythm flag " + std::to_string(data[0]) + " is neither 0 nor 1");
  }
  const int voices = data[SONG_RHYTHM_FLAG] ? RHYTHM_VOICES : MELODIC_VOICES;
  if (size < SONG_INSTRUMENTS) {
    return broken(r, 9, size, "the file ends inside the header");
  }
  const unsigned count = data[SONG_INSTRUMENT_COUNT];
  const size_t stream = SONG_INSTRUMENTS + size_t(INSTRUMENT_RECORD_SIZE) * count;
  if (size < stream) {
    return broken(r, 9, size, "the file ends inside the instrument table of " +
                                  std::to_string(count) + " records");
  }

  bool after_wait = false;
  int last_key = -1;  // voice * 2 (+1 for a note) of the tick's last event
  size_t at = stream;
  while (true) {
    if (at >= size) {
      return broken(r, 3, size, "the stream ends without EV_END");
    }
    const uint8_t* e = data + at;
    const size_t left = size - at;
    const uint8_t code = e[0];
    if (code == EV_END) {
      if (after_wait) {
        return broken(r, 7, at, "EV_END follows an EV_WAIT");
      }
      if (left > EV_END_SIZE) {
        return broken(r, 9, at + 1, std::to_string(left - 1) + " bytes follow EV_END");
      }
      return r;
    }
    if (code != EV_NOTE && code != EV_INSTRUMENT && code != EV_WAIT) {
      return broken(r, 3, at, "unknown event code " + std::to_string(code));
    }
    const size_t length = code == EV_NOTE ? EV_NOTE_SIZE : EV_WAIT_SIZE;
    if (left < length) {
      return broken(r, 3, at, "the file ends inside an event");
    }
    if (code == EV_WAIT) {
      const uint16_t ticks = word_at(e + 1);
      if (ticks == 0 || ticks > LONGEST_WAIT) {
        return broken(r, 7, at, "wait of " + std::to_string(ticks) + " ticks is not 1-32767");
      }
      if (after_wait) {
        return broken(r, 7, at, "EV_WAIT follows an EV_WAIT");
      }
      after_wait = true;
      last_key = -1;
    } else {
      const int voice = e[1];
      if (voice >= voices) {
        return broken(r, 4, at, "voice " + std::to_string(voice) + " in " +
                                    (voices == MELODIC_VOICES ? "melodic" : "rhythm") + " mode");
      }
      if (code == EV_INSTRUMENT && e[2] >= count) {
        return broken(r, 5, at, "instrument index " + std::to_string(e[2]) + " of " +
                                    std::to_string(count) + " instruments");
      }
      const int key = voice * 2 + (code == EV_NOTE ? 1 : 0);
      if (key <= last_key) {
        return broken(r, 6, at, "voice " + std::to_string(voice) +
                                    " out of order within its tick");
      }
      last_key = key;
      if (code == EV_NOTE && e[2] >= PITCHED_NOTES) {
        r.warnings.push_back({0, at, "note " + std::to_string(e[2]) +
                                         " has no pitch; the player skips it"});
      }
      after_wait = false;
    }
    at += length;
  }
}

}  // namespace song_check
