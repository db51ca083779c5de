// The FM driver: the only code that touches the OPL2 (YM3812) chip at its ports
// (OPL_ADDRESS_PORT, OPL_DATA_PORT of platform.h). The lower layer writes single
// registers with the chip's fixed waits and detects the chip; the voice
// layer maps voices 0-10 onto the chip's channels and operators in melodic
// mode (voices 0-8) and in rhythm mode (voices 0-5 melodic, 6-10 the bass
// drum, snare drum, tom-tom, cymbal and hi-hat).
//
// No operation checks anything against the chip or reports an error. No two
// operations may overlap: callers run them with interrupts disabled (the
// timer interrupt, or the sequencer's start and stop). fm_delay and
// fm_detect are the exception: they wait on the BIOS tick count and so need
// interrupts enabled.
//
// Freestanding: builds for the host and for 16-bit DOS alike.
#ifndef FMDRIVER_FM_DRIVER_H
#define FMDRIVER_FM_DRIVER_H

#include <stdint.h>

#include "opl2map/opl2_map.h"
#include "songdata/song_format.h"

// Status byte bits (opl2map/opl2_map.h); the driver looks at the three
// flags and at nothing else.
enum : uint8_t {
  FM_STATUS_IRQ = opl2map::STATUS_IRQ,
  FM_STATUS_TIMER1 = opl2map::STATUS_TIMER1,
  FM_STATUS_TIMER2 = opl2map::STATUS_TIMER2,
  FM_STATUS_FLAGS = FM_STATUS_IRQ | FM_STATUS_TIMER1 | FM_STATUS_TIMER2,
};

// Status reads that pace a register write, after the address and after the
// data; they depend on nothing, the values read are thrown away.
enum : uint16_t {
  FM_ADDRESS_WAIT_READS = 6,
  FM_DATA_WAIT_READS = 35,
};

// Register access. Only the low 8 bits of register and value reach the chip.
void fm_write(uint16_t reg, uint16_t value);
// The status byte, zero-extended.
uint16_t fm_status();
// Busy-waits until the BIOS tick count has moved on by `ticks`.
void fm_delay(int32_t ticks);
// 1 if a chip answers at the ports (its timer 1 runs out as it should).
uint16_t fm_detect();

// Voice layer. Voice numbers outside 0-8 (rhythm off) or 0-10 (rhythm on),
// negative ones included, are ignored: nothing is written, nothing changes.
void fm_reset(int16_t rhythm);
void fm_set_rhythm(int16_t on);
void fm_set_instrument(int16_t voice, const InstrumentRecord* record);
void fm_note_on(int16_t voice, uint16_t pitch);
void fm_note_off(int16_t voice);
void fm_set_level(int16_t voice, uint16_t level);

// Voices and channels.
enum : int16_t {
  FM_CHANNELS = opl2map::CHANNELS,
  FM_FIRST_PERCUSSION = 6,  // rhythm mode: voices 6-10 are percussion
  FM_BASS_DRUM = 6,
  FM_TOM_TOM = 8,
};

// The driver's state: one instance, fm_state, written only by the driver;
// others only read it.
struct FmState {
  // Last value written to 0xB0 + v by the melodic key-on (fm_reset leaves
  // it alone):
  //   --x-----  key on (bit 5)
  //   ---xxx--  block (bits 4-2)
  //   ------xx  F-number bits 9-8
  uint8_t b0_shadow[FM_CHANNELS];
  // 1 while rhythm mode is on.
  int16_t rhythm_on;
  // Last value written to 0xBD: 0x20 in rhythm mode plus the percussion keys.
  int16_t bd_shadow;
  // Voice -> slot of its first operator (the modulator, or the one operator
  // of percussion voices 7-10); fm_set_rhythm switches entries 7 and 8.
  int16_t voice_slot[SONG_VOICES];

  bool operator==(const FmState&) const = default;
};

// The state at program load: no key shadows, rhythm mode off, and the
// rhythm-mode layout of voice_slot until the first fm_set_rhythm (so
// fm_reset must come before any other voice operation).
inline constexpr FmState FM_STATE_AT_LOAD = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, {0, 1, 2, 6, 7, 8, 12, 16, 14, 17, 13}};

extern FmState fm_state;

#endif
