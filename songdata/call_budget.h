// What one timer call of the player performs at most: a bound on the work
// of an interrupt, so that no song holds the timer for long. A tick whose
// events are more than that goes on at the following calls (its countdown
// held meanwhile). The sequencer plays by it, and the length of a pass
// counts the calls it adds. Freestanding: it compiles into SCRPLAY.COM.
#ifndef SONGDATA_CALL_BUDGET_H
#define SONGDATA_CALL_BUDGET_H

#include <stdint.h>

#include "songdata/song_format.h"
#include "songdata/song_reader.h"

// The most events of one call, the end aside: all that one tick of a
// converted song can hold, an instrument change and a note per voice, then
// the wait.
enum : uint16_t {
  CALL_INSTRUMENTS = SONG_VOICES,
  CALL_NOTES = SONG_VOICES,
  CALL_EVENTS = CALL_INSTRUMENTS + CALL_NOTES + 1,
};

// What is left of a call's budget.
struct CallBudget {
  uint16_t instruments;
  uint16_t notes;
  uint16_t events;

  bool operator==(const CallBudget&) const = default;
};

// The budget at the start of a call that reads events.
inline void call_budget_fill(CallBudget* budget) {
  budget->instruments = CALL_INSTRUMENTS;
  budget->notes = CALL_NOTES;
  budget->events = CALL_EVENTS;
}

// Takes an event of `kind` (SONG_EVENT_...) out of the budget; false when
// the call has performed all it may. The end, and whatever stands for it,
// is never held back.
inline bool call_budget_take(CallBudget* budget, uint8_t kind) {
  if (song_event_ends_stream(kind) || kind == SONG_EVENT_UNKNOWN) {
    return true;
  }
  if (budget->events == 0) {
    return false;
  }
  if (kind == SONG_EVENT_NOTE) {
    if (budget->notes == 0) {
      return false;
    }
    --budget->notes;
  } else if (kind == SONG_EVENT_INSTRUMENT) {
    if (budget->instruments == 0) {
      return false;
    }
    --budget->instruments;
  }
  --budget->events;
  return true;
}

#endif
