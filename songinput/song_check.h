// Checks a song file image against what a reader may rely on in a file
// that rolconv wrote, as far as the file alone can show it, and stops at
// the first rule broken. Each rule is known by what it says (rule_text).
// A note of 108 or more is only a warning: rolconv copies the score's note
// numbers unchecked, so such a file can come from it; the player skips the
// note. So is a file too large for the player's heap.
#ifndef SONGINPUT_SONG_CHECK_H
#define SONGINPUT_SONG_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform_memory.h"

namespace songinput::song_check {

enum class Rule {
  none,              // a warning, not a rule
  rhythm_flag,       // byte 0 is 0 or 1
  layout,            // header, instrument table, stream, nothing after EV_END
  event_code,        // every event code is 0, 2, 3 or 4
  whole_events,      // no event is cut short by the end of the file
  end_event,         // the stream ends with EV_END
  voice_range,       // voices 0-8 melodic, 0-10 rhythm
  instrument_index,  // below the instrument count
  tick_order,        // ascending voices within a tick, instrument before note
  wait_range,        // waits are 1-32767
  wait_after_wait,   // a wait never follows a wait
  wait_before_end,   // a wait never comes just before EV_END
};

// Every rule, in the order the check meets them.
inline constexpr Rule RULES[] = {
    Rule::rhythm_flag, Rule::layout,          Rule::event_code,       Rule::whole_events,
    Rule::end_event,   Rule::voice_range,     Rule::instrument_index, Rule::tick_order,
    Rule::wait_range,  Rule::wait_after_wait, Rule::wait_before_end,
};

// What the rule says, e.g. "waits are 1-32767".
const char* rule_text(Rule rule);

struct Finding {
  Rule rule;         // Rule::none for a warning
  size_t offset;     // byte offset in the file
  std::string what;  // what was found there, e.g. "wait of 40000 ticks"
};

struct Result {
  bool valid = true;
  Finding broken{};  // the first rule broken, when not valid
  std::vector<Finding> warnings;
};

Result check(const uint8_t* data, size_t size);

}  // namespace songinput::song_check

#endif
