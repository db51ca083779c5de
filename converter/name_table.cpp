// Building the instrument name table and the one rule by which names are
// compared everywhere (the table, the tick loop, the bank lookup).
#include "converter/name_table.h"

#include "converter/conversion_state.h"

namespace {

// Only ASCII a-z change; digits, punctuation and bytes above 127 come back as they are.
uint8_t fold_case(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace

uint16_t name_length(const uint8_t* field) {
  uint16_t n = 0;
  while (n < NAME_MAX_LENGTH && field[n] != 0) ++n;
  return n;
}

bool names_equal(const uint8_t* a, const uint8_t* b) {
  // Equal lengths are required first, so the loop stays inside both names and bytes after a
  // terminating zero never affect the result.
  uint16_t length = name_length(a);
  if (name_length(b) != length) return false;
  for (uint16_t i = 0; i < length; ++i) {
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  }
  return true;
}

// Linear scan; count is at most 255, so every position fits int16_t and -1 cannot clash with one.
int16_t find_name(const NameTable* table, const uint8_t* field) {
  for (uint16_t k = 0; k < table->count; ++k) {
    if (names_equal(table->entries[k], field)) return static_cast<int16_t>(k);
  }
  return -1;
}

// Callers must use the returned pointer, not `copy`, which stays unwritten when the score is read
// in place.
const uint8_t* event_name(const ConversionState* state, uint16_t event_at, uint8_t* copy) {
  return score_field(state->score, static_cast<uint16_t>(event_at + ROL_INSTRUMENT_NAME),
                     NAME_FIELD_SIZE, copy);
}

bool build_name_table(ConversionState* state) {
  NameTable& table = state->names;
  // Names are later copied without a terminator, so this clearing supplies the zero that ends each
  // one.
  for (auto& entry : table.entries) {
    for (uint8_t& byte : entry) byte = 0;
  }
  table.count = 0;
  for (const VoiceTrack& track : state->voice_tracks) {
    uint16_t event = track.instrument_at;
    for (int16_t i = 0; i < track.instrument_count; ++i, event += ROL_INSTRUMENT_EVENT_SIZE) {
      uint8_t copy[NAME_FIELD_SIZE];
      const uint8_t* name = event_name(state, event, copy);
      // Repeats are skipped before the capacity test, so a full table still accepts known names.
      // "Piano" followed by "PIANO" leaves one entry, "Piano".
      if (find_name(&table, name) >= 0) continue;
      // Stopping at 255 also keeps the 8-bit count from wrapping to 0.
      if (table.count == NAME_TABLE_SIZE) return false;
      uint16_t length = name_length(name);
      for (uint16_t b = 0; b < length; ++b) table.entries[table.count][b] = name[b];
      ++table.count;
    }
  }
  return true;
}
