// The bank lookup. The bank file is opened anew for every name, its name
// list searched from the first record, the matching data record copied
// into an InstrumentRecord, and the file closed again. The bank's layout
// is in bank_format.h.
#include "converter/bank_lookup.h"

#include "converter/bank_format.h"
#include "converter/conversion_state.h"
#include "converter/messages.h"

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A name as it may reach a terminal: control bytes (0x00-0x1F, 0x7F)
// become '?', so no score can send a control sequence. Returns its length.
uint16_t printable_name(const uint8_t* name, char* into) {
  uint16_t n = name_length(name);
  for (uint16_t i = 0; i < n; ++i) {
    into[i] = name[i] < 0x20 || name[i] == 0x7F ? '?' : static_cast<char>(name[i]);
  }
  return n;
}

void print_name_line(const convert_io* io, const char* before, const uint8_t* name,
                     const char* after) {
  uint16_t n = 0;
  while (before[n]) ++n;
  io->print(io->ctx, before, n);
  char shown[NAME_MAX_LENGTH];
  io->print(io->ctx, shown, printable_name(name, shown));
  n = 0;
  while (after[n]) ++n;
  io->print(io->ctx, after, n);
}

bool read_exactly(const convert_io* io, uint64_t position, uint8_t* into, uint32_t count) {
  return io->bank_read_at(io->ctx, position, into, count) == count;
}

// "Instrument: <name> not found in bank file.\n"
const char* not_found(ConversionState* state, const uint8_t* name) {
  const char* before = "Instrument: ";
  const char* after = " not found in bank file.\n";
  char* out = state->not_found_message;
  while (*before) *out++ = *before++;
  out += printable_name(name, out);
  while (*after) *out++ = *after++;
  *out = 0;
  return state->not_found_message;
}

const char* search_bank(ConversionState* state, const uint8_t* name, InstrumentRecord* record) {
  const convert_io* io = state->io;
  uint8_t header[BANK_HEADER_SIZE];
  if (!read_exactly(io, BANK_HEADER, header, BANK_HEADER_SIZE)) return MSG_ERROR_READING_BANK;
  int16_t records = static_cast<int16_t>(u16(header));
  uint32_t name_list = u32(header + 4);
  uint32_t data_area = u32(header + 8);

  for (int16_t i = 0; i < records; ++i) {
    uint8_t entry[BANK_NAME_RECORD_SIZE];
    if (!read_exactly(io, name_list + uint64_t{BANK_NAME_RECORD_SIZE} * static_cast<uint16_t>(i),
                      entry, BANK_NAME_RECORD_SIZE)) {
      return MSG_ERROR_READING_BANK;
    }
    if (entry[BANK_NAME_RECORD_IN_USE] == 0 || !names_equal(entry + BANK_NAME_RECORD_NAME, name))
      continue;

    uint8_t data[BANK_DATA_RECORD_SIZE];
    if (!read_exactly(io, data_area + uint64_t{BANK_DATA_RECORD_SIZE} * u16(entry), data,
                      BANK_DATA_RECORD_SIZE)) {
      return MSG_ERROR_READING_BANK;
    }
    uint8_t* fields = reinterpret_cast<uint8_t*>(record);
    for (uint16_t b = 0; b < INSTRUMENT_RECORD_SIZE; ++b) fields[b] = 0;
    for (uint16_t b = 0; b < BANK_DATA_RECORD_SIZE; ++b) {
      if (BANK_TO_RECORD.byte[b] >= 0) fields[BANK_TO_RECORD.byte[b]] = data[b];
    }
    return 0;
  }
  return not_found(state, name);
}

}  // namespace

const char* load_instrument(ConversionState* state, const uint8_t* name, InstrumentRecord* record) {
  const convert_io* io = state->io;
  print_name_line(io, "Searching for ", name, "...\n");
  if (!io->bank_open(io->ctx)) return MSG_CANT_FIND_BANK;
  const char* failure = search_bank(state, name, record);
  io->bank_close(io->ctx);
  return failure;
}
