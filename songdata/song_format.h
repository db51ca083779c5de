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
// field, right-aligned; the FM driver shifts them into place.
//   byte  field          register, bits
//    0    mod_ksl        0x40 xx------
//    1    mod_multiple   0x20 ----xxxx
//    2    mod_attack     0x60 xxxx----
//    3    mod_sustain    0x80 xxxx----
//    4    mod_eg_type    0x20 --x-----
//    5    mod_decay      0x60 ----xxxx
//    6    mod_release    0x80 ----xxxx
//    7    mod_level      0x40 --xxxxxx
//    8    mod_am         0x20 x-------
//    9    mod_vibrato    0x20 -x------
//   10    mod_ksr        0x20 ---x----
//   11    car_ksl        0x40 xx------
//   12    car_multiple   0x20 ----xxxx
//   13    (reserved)
//   14    car_attack     0x60 xxxx----
//   15    car_sustain    0x80 xxxx----
//   16    car_eg_type    0x20 --x-----
//   17    car_decay      0x60 ----xxxx
//   18    car_release    0x80 ----xxxx
//   19    car_level      0x40 --xxxxxx
//   20    car_am         0x20 x-------
//   21    car_vibrato    0x20 -x------
//   22    car_ksr        0x20 ---x----
//   23    connection     0xC0 -------x  (0 = additive, sets the bit; else FM)
//   24    mod_wave       0xE0 ------xx
//   25    car_wave       0xE0 ------xx
//   26    feedback       0xC0 ----xxx-
//   27    (reserved)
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

#endif
