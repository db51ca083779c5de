// The song file: what rolconv writes and scrplay plays, and the 28-byte
// instrument record it carries. Shared by both programs and by the tools;
// it compiles for the host and for the freestanding 16-bit DOS build, so it
// uses nothing but fixed-width integers.
//
// Song file layout (all values little-endian):
//   offset 0          rhythm flag: 0 melodic (voices 0-8), 1 rhythm (0-10)
//   offset 1          instrument count N
//   offset 2          N instrument records, 28 bytes each, back to back
//   offset 2 + 28*N   event stream, closed by EV_END
//
// Events: code byte, then operands.
//   EV_NOTE        00 vv nn dddd   voice, note (pitch_table index), duration
//   EV_INSTRUMENT  02 vv ii        voice, instrument index
//   EV_WAIT        03 tttt         ticks until the next events
//   EV_END         04              end of the stream
#ifndef SONGDATA_SONG_FORMAT_H
#define SONGDATA_SONG_FORMAT_H

#include <stddef.h>
#include <stdint.h>

enum : uint8_t {
  EV_NOTE = 0,
  EV_INSTRUMENT = 2,
  EV_WAIT = 3,
  EV_END = 4,
};

// Size in bytes of each event, code byte included.
enum : uint16_t {
  EV_NOTE_SIZE = 5,
  EV_INSTRUMENT_SIZE = 3,
  EV_WAIT_SIZE = 3,
  EV_END_SIZE = 1,
};

// Voices, notes and waits as the player takes them.
enum : uint16_t {
  SONG_VOICES = 11,           // voices 0-10; 6-10 are percussion in rhythm mode
  SONG_MELODIC_VOICES = 9,    // voices 0-8 in melodic mode
  SONG_NOTES = 108,           // notes 0-107, the entries of the pitch table
  SONG_LONGEST_WAIT = 32767,  // the longest wait a signed count holds
};

// Header fields and the start of the instrument table.
enum : uint16_t {
  SONG_RHYTHM_FLAG = 0,
  SONG_INSTRUMENT_COUNT = 1,
  SONG_INSTRUMENTS = 2,
};

// One FM instrument as the OPL2's register fields, one unsigned byte per
// field, right-aligned; the FM driver shifts them into place. The player
// reads records in place, so the struct is the layout: its members in byte
// order, 28 bytes, bytes 13 and 27 carrying nothing. INSTRUMENT_FIELDS
// below gives each field's register and bits.
struct InstrumentRecord {
  uint8_t mod_ksl;
  uint8_t mod_multiple;
  uint8_t mod_attack;
  uint8_t mod_sustain;
  uint8_t mod_eg_type;
  uint8_t mod_decay;
  uint8_t mod_release;
  uint8_t mod_level;
  uint8_t mod_am;
  uint8_t mod_vibrato;
  uint8_t mod_ksr;
  uint8_t car_ksl;
  uint8_t car_multiple;
  uint8_t reserved_13;
  uint8_t car_attack;
  uint8_t car_sustain;
  uint8_t car_eg_type;
  uint8_t car_decay;
  uint8_t car_release;
  uint8_t car_level;
  uint8_t car_am;
  uint8_t car_vibrato;
  uint8_t car_ksr;
  uint8_t connection;
  uint8_t mod_wave;
  uint8_t car_wave;
  uint8_t feedback;
  uint8_t reserved_27;
};

enum : uint16_t { INSTRUMENT_RECORD_SIZE = 28 };
static_assert(sizeof(InstrumentRecord) == INSTRUMENT_RECORD_SIZE, "record is 28 bytes");

// The record's fields, one line each in byte order: the field (a member
// of InstrumentRecord, whose byte it takes, so that every line is checked
// against the struct as it compiles), and the register it fills (the
// operator's, or the channel's 0xC0 for connection and feedback) with its
// first bit and width there:
//
//   register 0x20  x------- am        -x------ vibrato   --x----- eg_type
//                  ---x---- ksr       ----xxxx multiple
//   register 0x40  xx------ ksl       --xxxxxx level
//   register 0x60  xxxx---- attack    ----xxxx decay
//   register 0x80  xxxx---- sustain   ----xxxx release
//   register 0xC0  ----xxx- feedback  -------x connection (0 = additive,
//                                              sets the bit; else FM)
//   register 0xE0  ------xx wave
struct InstrumentField {
  const char* name;
  uint8_t byte;  // in the record
  uint8_t reg;   // register base
  uint8_t first_bit;
  uint8_t width;
};
#define SONG_INSTRUMENT_FIELD(member, reg, first_bit, width) \
  InstrumentField { #member, offsetof(InstrumentRecord, member), reg, first_bit, width }
inline constexpr InstrumentField INSTRUMENT_FIELDS[] = {
    SONG_INSTRUMENT_FIELD(mod_ksl, 0x40, 6, 2),
    SONG_INSTRUMENT_FIELD(mod_multiple, 0x20, 0, 4),
    SONG_INSTRUMENT_FIELD(mod_attack, 0x60, 4, 4),
    SONG_INSTRUMENT_FIELD(mod_sustain, 0x80, 4, 4),
    SONG_INSTRUMENT_FIELD(mod_eg_type, 0x20, 5, 1),
    SONG_INSTRUMENT_FIELD(mod_decay, 0x60, 0, 4),
    SONG_INSTRUMENT_FIELD(mod_release, 0x80, 0, 4),
    SONG_INSTRUMENT_FIELD(mod_level, 0x40, 0, 6),
    SONG_INSTRUMENT_FIELD(mod_am, 0x20, 7, 1),
    SONG_INSTRUMENT_FIELD(mod_vibrato, 0x20, 6, 1),
    SONG_INSTRUMENT_FIELD(mod_ksr, 0x20, 4, 1),
    SONG_INSTRUMENT_FIELD(car_ksl, 0x40, 6, 2),
    SONG_INSTRUMENT_FIELD(car_multiple, 0x20, 0, 4),
    SONG_INSTRUMENT_FIELD(car_attack, 0x60, 4, 4),
    SONG_INSTRUMENT_FIELD(car_sustain, 0x80, 4, 4),
    SONG_INSTRUMENT_FIELD(car_eg_type, 0x20, 5, 1),
    SONG_INSTRUMENT_FIELD(car_decay, 0x60, 0, 4),
    SONG_INSTRUMENT_FIELD(car_release, 0x80, 0, 4),
    SONG_INSTRUMENT_FIELD(car_level, 0x40, 0, 6),
    SONG_INSTRUMENT_FIELD(car_am, 0x20, 7, 1),
    SONG_INSTRUMENT_FIELD(car_vibrato, 0x20, 6, 1),
    SONG_INSTRUMENT_FIELD(car_ksr, 0x20, 4, 1),
    SONG_INSTRUMENT_FIELD(connection, 0xC0, 0, 1),
    SONG_INSTRUMENT_FIELD(mod_wave, 0xE0, 0, 2),
    SONG_INSTRUMENT_FIELD(car_wave, 0xE0, 0, 2),
    SONG_INSTRUMENT_FIELD(feedback, 0xC0, 1, 3),
};
#undef SONG_INSTRUMENT_FIELD
enum : uint16_t { INSTRUMENT_FIELD_COUNT = sizeof INSTRUMENT_FIELDS / sizeof INSTRUMENT_FIELDS[0] };

// The byte of the field named `name`, or -1 for none (or null).
constexpr int instrument_field_byte(const char* name) {
  if (!name) return -1;
  for (const InstrumentField& f : INSTRUMENT_FIELDS) {
    int i = 0;
    while (f.name[i] && f.name[i] == name[i]) ++i;
    if (f.name[i] == name[i]) return f.byte;
  }
  return -1;
}

// Every byte but the two reserved ones is a field, in byte order.
constexpr bool fields_in_byte_order() {
  int expected = 0;
  for (const InstrumentField& f : INSTRUMENT_FIELDS) {
    if (expected == 13 || expected == 27) ++expected;
    if (f.byte != expected++) return false;
  }
  return expected == 27;
}
static_assert(fields_in_byte_order(), "each byte of the record but 13 and 27 is one field");

#endif
