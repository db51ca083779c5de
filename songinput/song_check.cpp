// The song file check: one pass over header, table and stream, stopping
// at the first rule broken.
#include "songinput/song_check.h"

#include "player/startup.h"
#include "songdata/song_reader.h"

namespace songinput::song_check {

namespace {

// Walks a song image once, from the rhythm flag to EV_END, and returns at the first broken rule
// with its offset and what was found there. check() settles the header and table first, because
// the event loop relies on the voice limit, the instrument count and the stream's start taken from
// them. The loop decodes one event at a time and carries two pieces of state, whether a wait came
// last and how far the current tick has got. broken() fills in the failure and keeps the warnings
// gathered so far, while rule_text() words the rule itself.
Result broken(Result r, Rule rule, size_t offset, std::string what) {
  r.valid = false;
  r.broken = Finding{rule, offset, std::move(what)};
  return r;
}

}  // namespace

const char* rule_text(Rule rule) {
  switch (rule) {
    case Rule::none: return "a warning";
    case Rule::rhythm_flag: return "the rhythm flag (byte 0) is 0 or 1";
    case Rule::layout:
      return "the file is the header, the instrument table it counts and the event stream, "
             "with nothing after EV_END";
    case Rule::event_code: return "event codes are 0, 2, 3 and 4";
    case Rule::whole_events: return "every event is whole";
    case Rule::end_event: return "the stream ends with EV_END";
    case Rule::voice_range: return "voices are 0-8 in melodic mode and 0-10 in rhythm mode";
    case Rule::instrument_index: return "instrument indexes are below the instrument count";
    case Rule::tick_order:
      return "within a tick voices ascend, each with at most one instrument change "
             "before at most one note";
    case Rule::wait_range: return "waits are 1-32767";
    case Rule::wait_after_wait: return "a wait never follows a wait";
    case Rule::wait_before_end: return "a wait never comes just before EV_END";
  }
  return "";
}

Result check(const uint8_t* data, size_t size) {
  Result r;
  // An empty image is left out here, as it gets its own finding below. The warning does not end
  // the check, so a song too large for the heap can still be valid.
  if (size != 0 && !song_size_loads(uint32_t(size))) {
    r.warnings.push_back({Rule::none, 0,
                          std::to_string(size) + " bytes do not fit the player's " +
                              std::to_string(PLATFORM_HEAP_SIZE) + "-byte heap"});
  }
  // Must come before the first read of `data`, which has no byte to give when the size is 0.
  if (size == 0) {
    return broken(r, Rule::rhythm_flag, 0, "the file is empty");
  }
  // Needs only byte 0, so it can run before the header's length is known to be enough. A one-byte
  // file holding 2 breaks this rule; one holding 1 passes and breaks the layout rule below at
  // offset 1.
  if (data[SONG_RHYTHM_FLAG] > 1) {
    return broken(r, Rule::rhythm_flag, 0, "rhythm flag " + std::to_string(data[0]));
  }
  const int voices = data[SONG_RHYTHM_FLAG] ? SONG_VOICES : SONG_MELODIC_VOICES;
  // Guards the read of the instrument count.
  if (size < SONG_INSTRUMENTS) {
    return broken(r, Rule::layout, size, "the file ends inside the header");
  }
  const unsigned count = data[SONG_INSTRUMENT_COUNT];
  const size_t stream = SONG_INSTRUMENTS + size_t(INSTRUMENT_RECORD_SIZE) * count;
  if (size < stream) {
    return broken(
        r, Rule::layout, size,
        "the file ends inside the instrument table of " + std::to_string(count) + " records");
  }

  bool after_wait = false;
  int last_key = -1;  // voice * 2 (+1 for a note) of the tick's last event
  const uint8_t* const end = data + size;
  const uint8_t* at = data + stream;
  // Leaves only by a return: EV_END, a missing end, an unknown code and a cut event all return, so
  // `at` moves on only past whole events.
  while (true) {
    const size_t offset = size_t(at - data);
    SongEvent e;
    song_read_event(at, end, &e);
    switch (e.kind) {
      case SONG_EVENT_NO_END:
        return broken(r, Rule::end_event, size, "the file ends without EV_END");
      case SONG_EVENT_UNKNOWN:
        return broken(r, Rule::event_code, offset, "event code " + std::to_string(e.code));
      case SONG_EVENT_CUT_SHORT:
        return broken(r, Rule::whole_events, offset, "the file ends inside an event");
      case SONG_EVENT_END:
        if (after_wait) {
          return broken(r, Rule::wait_before_end, offset, "EV_END after an EV_WAIT");
        }
        // `end - at` still counts EV_END itself. With EV_END at offset 20 of a 23-byte file, the
        // finding is at offset 21 and says 2 bytes follow.
        if (end - at > EV_END_SIZE) {
          return broken(r, Rule::layout, offset + 1,
                        std::to_string(end - at - 1) + " bytes follow EV_END");
        }
        return r;
      case SONG_EVENT_WAIT:
        if (e.word == 0 || e.word > SONG_LONGEST_WAIT) {
          return broken(r, Rule::wait_range, offset,
                        "wait of " + std::to_string(e.word) + " ticks");
        }
        if (after_wait) {
          return broken(r, Rule::wait_after_wait, offset, "EV_WAIT after an EV_WAIT");
        }
        after_wait = true;
        // A wait starts a new tick. The lowest key is 0, an instrument change on voice 0, so after
        // -1 any voice may come first.
        last_key = -1;
        break;
      // Notes and instrument changes share these checks.
      default: {
        if (e.voice >= voices) {
          return broken(r, Rule::voice_range, offset,
                        "voice " + std::to_string(e.voice) + " in " +
                            (voices == SONG_MELODIC_VOICES ? "melodic" : "rhythm") + " mode");
        }
        if (e.kind == SONG_EVENT_INSTRUMENT && e.value >= count) {
          return broken(r, Rule::instrument_index, offset,
                        "instrument index " + std::to_string(e.value) + " of " +
                            std::to_string(count) + " instruments");
        }
        // One rising number covers the whole order rule. On voice 2 an instrument change is 4 and
        // a note 5, and voice 3 starts at 6. A second note on voice 2 (5 after 5) or an instrument
        // change after its note (4 after 5) does not rise, so it is refused.
        const int key = e.voice * 2 + (e.kind == SONG_EVENT_NOTE ? 1 : 0);
        if (key <= last_key) {
          return broken(r, Rule::tick_order, offset,
                        "voice " + std::to_string(e.voice) + " out of order within its tick");
        }
        last_key = key;
        // Only a warning, so the walk goes on and `valid` stays true.
        if (e.kind == SONG_EVENT_NOTE && e.value >= SONG_NOTES) {
          r.warnings.push_back(
              {Rule::none, offset,
               "note " + std::to_string(e.value) + " has no pitch; the player skips it"});
        }
        after_wait = false;
      }
    }
    at += e.size;
  }
}

}  // namespace songinput::song_check
