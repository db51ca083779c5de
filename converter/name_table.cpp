// Building the instrument name table and the one rule by which names are
// compared everywhere (the table, the tick loop, the bank lookup).
#include "converter/name_table.h"

#include "converter/score_index.h"

uint8_t name_table[NAME_TABLE_SIZE][NAME_FIELD_SIZE];
uint8_t name_count;

namespace {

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
  uint16_t length = name_length(a);
  if (name_length(b) != length) return false;
  for (uint16_t i = 0; i < length; ++i) {
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  }
  return true;
}

int16_t find_name(const uint8_t* field) {
  for (uint16_t k = 0; k < name_count; ++k) {
    if (names_equal(name_table[k], field)) return static_cast<int16_t>(k);
  }
  return -1;
}

bool build_name_table() {
  for (auto& entry : name_table) {
    for (uint8_t& byte : entry) byte = 0;
  }
  name_count = 0;
  for (const VoiceTrack& track : voice_tracks) {
    const uint8_t* event = track.instrument_ptr;
    for (int16_t i = 0; i < track.instrument_count; ++i, event += ROL_INSTRUMENT_EVENT_SIZE) {
      const uint8_t* name = event + ROL_INSTRUMENT_NAME;
      if (find_name(name) >= 0) continue;
      if (name_count == NAME_TABLE_SIZE) return false;
      uint16_t length = name_length(name);
      for (uint16_t b = 0; b < length; ++b) name_table[name_count][b] = name[b];
      ++name_count;
    }
  }
  return true;
}
