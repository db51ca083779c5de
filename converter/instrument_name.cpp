// Cutting and comparing instrument names.
#include "instrument_name.h"

namespace {

uint8_t fold_case(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

}  // namespace

void name_from_field(const uint8_t* field, char* out) {
  bool ended = false;
  for (uint8_t i = 0; i < NAME_FIELD_SIZE; ++i) {
    // Once set, the flag stays set, so bytes behind the first zero are cleared too; index 8 ends a
    // full-length name.
    if (i == NAME_MAX_LENGTH || field[i] == 0) ended = true;
    out[i] = ended ? 0 : static_cast<char>(field[i]);
  }
}

bool names_equal(const char* a, const char* b) {
  for (uint8_t i = 0; i < NAME_MAX_LENGTH; ++i) {
    uint8_t x = fold_case(static_cast<uint8_t>(a[i]));
    uint8_t y = fold_case(static_cast<uint8_t>(b[i]));
    if (x != y) return false;
    // Both bytes are equal here, so one test covers both names and leftovers behind the zero are
    // never compared.
    if (x == 0) return true;
  }
  return true;
}
