// The register map of the OPL2 (YM3812): the register addresses, each
// field as (register, first bit, width) under its bit diagram, the status
// byte, and which register offset addresses which of the 18 operator
// slots, which two slots make each of the 9 channels, and the slots that
// rhythm mode turns into percussion. Register numbers are the values
// written to the address port 0x388; data goes to 0x389.
//
// Freestanding: plain constants and constexpr functions, for the chip
// emulator, the FM driver (host and 16-bit DOS alike), tests and tools.
#ifndef OPL2MAP_OPL2_MAP_H
#define OPL2MAP_OPL2_MAP_H

#include <stdint.h>

namespace opl2map {

// ---- fields ---------------------------------------------------------------

// A field of a register: its register (or register base), its first
// (lowest) bit and its width in bits.
struct Field {
  uint8_t reg;
  uint8_t first_bit;
  uint8_t width;
};

// The field's value in a register value.
constexpr uint8_t field(Field f, uint8_t value) {
  return static_cast<uint8_t>((value >> f.first_bit) & ((1u << f.width) - 1));
}
// What one unit of the field adds to the register value.
constexpr uint16_t weight(Field f) { return static_cast<uint16_t>(1u << f.first_bit); }

// ---- chip-wide registers --------------------------------------------------

// 0x01  xx-xxxxx  test bits (what each does to the sound: docs/chip.md)
//       x-------  tremolo and vibrato held, ones shifted into the noise
//       -x------  (nothing audible)
//       --x-----  waveform select enable: 0xE0 writes reach the operators
//       ---x----  (nothing audible)
//       ----x---  tremolo and vibrato step every sample
//       -----x--  every phase starts again each sample
//       ------x-  timer 1 counts twice a sample
//       -------x  every operator that is on held at attenuation 0
inline constexpr uint8_t REG_TEST = 0x01;
inline constexpr Field WAVE_SELECT_ENABLE{REG_TEST, 5, 1};
inline constexpr uint8_t TEST_BITS = 0xDF;  // every bit of 0x01 but the enable
inline constexpr uint8_t TEST_ZERO_ATTENUATION = 0x01;
inline constexpr uint8_t TEST_TIMER_FAST = 0x02;
inline constexpr uint8_t TEST_PHASE_RESET = 0x04;
inline constexpr uint8_t TEST_LFO_STEP = 0x08;
inline constexpr uint8_t TEST_LFO_HOLD = 0x80;

// 0x02  xxxxxxxx  timer 1 preset (counts up in 80 us steps, runs out past 0xFF)
// 0x03  xxxxxxxx  timer 2 preset (counts up in 320 us steps)
inline constexpr uint8_t REG_TIMER1 = 0x02;
inline constexpr uint8_t REG_TIMER2 = 0x03;

// 0x04  x-------  flag reset: clears both timer flags and the interrupt
//                 request; the other bits of such a write are ignored
//       -x------  timer 1 mask: its overflow does not set the flag
//       --x-----  timer 2 mask
//       ------x-  timer 2 start (1 runs, 0 stops)
//       -------x  timer 1 start
inline constexpr uint8_t REG_TIMER_CONTROL = 0x04;
inline constexpr Field TIMER_FLAG_RESET{REG_TIMER_CONTROL, 7, 1};
inline constexpr Field TIMER1_MASK{REG_TIMER_CONTROL, 6, 1};
inline constexpr Field TIMER2_MASK{REG_TIMER_CONTROL, 5, 1};
inline constexpr Field TIMER2_START{REG_TIMER_CONTROL, 1, 1};
inline constexpr Field TIMER1_START{REG_TIMER_CONTROL, 0, 1};

// 0x08  x-------  composite sine mode: every operator is keyed on for the
//                 sample in which timer 1 loads its preset
//       -x------  note select: which F-number bit splits the octave for
//                 the key-scale rate (0: bit 9, 1: bit 8)
inline constexpr uint8_t REG_MODE = 0x08;
inline constexpr Field COMPOSITE_SINE{REG_MODE, 7, 1};
inline constexpr Field NOTE_SELECT{REG_MODE, 6, 1};

// ---- operator registers: base + the slot's offset (OFFSET_OF_SLOT) -----------

// 0x20  x-------  tremolo (amplitude modulation) on
//       -x------  vibrato on
//       --x-----  envelope type: 1 sustaining, 0 percussive
//       ---x----  key-scale rate
//       ----xxxx  frequency multiple
inline constexpr uint8_t REG_CHARACTER = 0x20;
inline constexpr Field TREMOLO{REG_CHARACTER, 7, 1};
inline constexpr Field VIBRATO{REG_CHARACTER, 6, 1};
inline constexpr Field SUSTAINING{REG_CHARACTER, 5, 1};
inline constexpr Field KEY_SCALE_RATE{REG_CHARACTER, 4, 1};
inline constexpr Field MULTIPLE{REG_CHARACTER, 0, 4};

// 0x40  xx------  key-scale level (0: off, 1: 3 dB/oct, 2: 1.5 dB/oct, 3: 6 dB/oct)
//       --xxxxxx  total level, 0.75 dB steps of attenuation
inline constexpr uint8_t REG_LEVEL = 0x40;
inline constexpr Field KEY_SCALE_LEVEL{REG_LEVEL, 6, 2};
inline constexpr Field TOTAL_LEVEL{REG_LEVEL, 0, 6};

// 0x60  xxxx----  attack rate
//       ----xxxx  decay rate
inline constexpr uint8_t REG_ATTACK_DECAY = 0x60;
inline constexpr Field ATTACK{REG_ATTACK_DECAY, 4, 4};
inline constexpr Field DECAY{REG_ATTACK_DECAY, 0, 4};

// 0x80  xxxx----  sustain level, 3 dB steps (15 means 93 dB)
//       ----xxxx  release rate
inline constexpr uint8_t REG_SUSTAIN_RELEASE = 0x80;
inline constexpr Field SUSTAIN{REG_SUSTAIN_RELEASE, 4, 4};
inline constexpr Field RELEASE{REG_SUSTAIN_RELEASE, 0, 4};

// 0xE0  ------xx  waveform: 0 sine, 1 half sine, 2 absolute sine,
//                 3 quarter-sine pulses (taken only while 0x01 bit 5 is set)
inline constexpr uint8_t REG_WAVE = 0xE0;
inline constexpr Field WAVE{REG_WAVE, 0, 2};

// ---- channel registers: base + channel 0-8 --------------------------------

// 0xA0  xxxxxxxx  F-number bits 7-0
inline constexpr uint8_t REG_FNUM_LOW = 0xA0;

// 0xB0  --x-----  key on
//       ---xxx--  block (octave)
//       ------xx  F-number bits 9-8
inline constexpr uint8_t REG_KEY_BLOCK = 0xB0;
inline constexpr Field KEY_ON{REG_KEY_BLOCK, 5, 1};
inline constexpr Field BLOCK{REG_KEY_BLOCK, 2, 3};
inline constexpr Field FNUM_HIGH{REG_KEY_BLOCK, 0, 2};
// The 10-bit F-number of a channel's two registers.
constexpr uint16_t fnum(uint8_t low, uint8_t key_block) {
  return static_cast<uint16_t>((field(FNUM_HIGH, key_block) << 8) | low);
}

// 0xBD  x-------  tremolo depth (0: 1 dB, 1: 4.8 dB)
//       -x------  vibrato depth (0: 7 cent, 1: 14 cent)
//       --x-----  rhythm mode
//       ---x----  bass drum key
//       ----x---  snare drum key
//       -----x--  tom-tom key
//       ------x-  top cymbal key
//       -------x  hi-hat key
inline constexpr uint8_t REG_RHYTHM = 0xBD;
inline constexpr Field TREMOLO_DEEP{REG_RHYTHM, 7, 1};
inline constexpr Field VIBRATO_DEEP{REG_RHYTHM, 6, 1};
inline constexpr Field RHYTHM_MODE{REG_RHYTHM, 5, 1};
inline constexpr Field DRUM_KEYS{REG_RHYTHM, 0, 5};
inline constexpr uint8_t KEY_BASS_DRUM = 0x10;
inline constexpr uint8_t KEY_SNARE = 0x08;
inline constexpr uint8_t KEY_TOM = 0x04;
inline constexpr uint8_t KEY_CYMBAL = 0x02;
inline constexpr uint8_t KEY_HIHAT = 0x01;

// 0xC0  ----xxx-  modulator feedback (0 none, 1-7: pi/16 ... 4 pi)
//       -------x  connection: 0 frequency modulation, 1 additive
inline constexpr uint8_t REG_FEEDBACK = 0xC0;
inline constexpr Field FEEDBACK{REG_FEEDBACK, 1, 3};
inline constexpr Field ADDITIVE{REG_FEEDBACK, 0, 1};

// The last register the chip has: 0xE0 + the last operator offset.
inline constexpr uint8_t REG_LAST = 0xF5;

// ---- the status byte, read from port 0x388 ----------------------------------

//       x-------  interrupt request: a timer flag is set
//       -x------  timer 1 has run out
//       --x-----  timer 2 has run out
//       -----xx-  read as ones on this chip
inline constexpr uint8_t STATUS_IRQ = 0x80;
inline constexpr uint8_t STATUS_TIMER1 = 0x40;
inline constexpr uint8_t STATUS_TIMER2 = 0x20;
inline constexpr uint8_t STATUS_FIXED_BITS = 0x06;

// ---- slots and channels ---------------------------------------------------

inline constexpr unsigned SLOTS = 18;
inline constexpr unsigned CHANNELS = 9;

// Slot -> its operator register offset: three groups of six, with gaps at
// 0x06-0x07 and 0x0E-0x0F where the chip has no operator.
inline constexpr uint8_t OFFSET_OF_SLOT[SLOTS] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                                  0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                                  0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

// Channel -> its modulator (first operator) and carrier (second) slot.
inline constexpr uint8_t MODULATOR_SLOT[CHANNELS] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
inline constexpr uint8_t CARRIER_SLOT[CHANNELS] = {3, 4, 5, 9, 10, 11, 15, 16, 17};

// Operator register offset (0x00-0x15) -> slot 0-17, or -1 for the
// offsets 0x06, 0x07, 0x0E, 0x0F that address nothing.
constexpr int slot_of_offset(unsigned offset) {
  return offset > 0x15 || (offset & 7) > 5 ? -1
                                           : static_cast<int>((offset >> 3) * 6 + (offset & 7));
}
constexpr unsigned channel_of_slot(unsigned slot) { return (slot / 6) * 3 + (slot % 6) % 3; }

// Rhythm mode: channel 6 is the bass drum, a two-operator voice whose
// modulator is never heard; channel 7's modulator is the hi-hat and its
// carrier the snare drum; channel 8's modulator the tom-tom and its
// carrier the top cymbal.
inline constexpr unsigned BASS_DRUM_CHANNEL = 6;
inline constexpr unsigned HIHAT_SNARE_CHANNEL = 7;
inline constexpr unsigned TOM_CYMBAL_CHANNEL = 8;
inline constexpr unsigned BASS_DRUM_MODULATOR = MODULATOR_SLOT[BASS_DRUM_CHANNEL];
inline constexpr unsigned BASS_DRUM_CARRIER = CARRIER_SLOT[BASS_DRUM_CHANNEL];
inline constexpr unsigned HIHAT = MODULATOR_SLOT[HIHAT_SNARE_CHANNEL];
inline constexpr unsigned SNARE_DRUM = CARRIER_SLOT[HIHAT_SNARE_CHANNEL];
inline constexpr unsigned TOM_TOM = MODULATOR_SLOT[TOM_CYMBAL_CHANNEL];
inline constexpr unsigned TOP_CYMBAL = CARRIER_SLOT[TOM_CYMBAL_CHANNEL];

}  // namespace opl2map

#endif
