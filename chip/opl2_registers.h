// The register map of the OPL2 (YM3812) as the chip decodes it, drawn as
// bit diagrams, with one accessor per field. Register numbers are the
// values written to the address port 0x388; data goes to 0x389.
#ifndef CHIP_OPL2_REGISTERS_H
#define CHIP_OPL2_REGISTERS_H

#include <cstdint>

namespace chip {

// 0x01  --x----- waveform select enable: 0xE0 writes reach the operators
//       xx-xxxxx test bits, no effect on the sound
inline constexpr uint8_t REG_TEST = 0x01;
inline bool wave_select_enable(uint8_t v) { return (v >> 5) & 1; }

// 0x02  xxxxxxxx timer 1 preset (counts up in 80 us steps, runs out past 0xFF)
// 0x03  xxxxxxxx timer 2 preset (counts up in 320 us steps)
inline constexpr uint8_t REG_TIMER1 = 0x02;
inline constexpr uint8_t REG_TIMER2 = 0x03;

// 0x04  x------- flag reset: clears both timer flags and the interrupt
//                request; the other bits of such a write are ignored
//       -x------ timer 1 mask: its overflow does not set the flag
//       --x----- timer 2 mask
//       ------x- timer 2 start (1 runs, 0 stops)
//       -------x timer 1 start
inline constexpr uint8_t REG_TIMER_CONTROL = 0x04;
inline bool timer_flag_reset(uint8_t v) { return (v >> 7) & 1; }
inline bool timer1_mask(uint8_t v) { return (v >> 6) & 1; }
inline bool timer2_mask(uint8_t v) { return (v >> 5) & 1; }
inline bool timer2_start(uint8_t v) { return (v >> 1) & 1; }
inline bool timer1_start(uint8_t v) { return v & 1; }

// 0x08  x------- composite sine mode: every operator is keyed on for the
//                sample in which timer 1 loads its preset
//       -x------ note select: which F-number bit splits the octave for
//                the key-scale rate (0: bit 9, 1: bit 8)
inline constexpr uint8_t REG_MODE = 0x08;
inline bool composite_sine_mode(uint8_t v) { return (v >> 7) & 1; }
inline bool note_select(uint8_t v) { return (v >> 6) & 1; }

// Operator registers: base + operator offset, offsets 0x00-0x05, 0x08-0x0D,
// 0x10-0x15 (see slots.h for the offset -> slot -> channel map).
//
// 0x20  x------- tremolo (amplitude modulation) on
//       -x------ vibrato on
//       --x----- envelope type: 1 sustaining, 0 percussive
//       ---x---- key-scale rate
//       ----xxxx frequency multiple
inline constexpr uint8_t REG_CHARACTER = 0x20;
inline bool op_tremolo(uint8_t v) { return (v >> 7) & 1; }
inline bool op_vibrato(uint8_t v) { return (v >> 6) & 1; }
inline bool op_sustaining(uint8_t v) { return (v >> 5) & 1; }
inline bool op_ksr(uint8_t v) { return (v >> 4) & 1; }
inline uint8_t op_multiple(uint8_t v) { return v & 0x0F; }

// 0x40  xx------ key scale level (0: off, 1: 3 dB/oct, 2: 1.5 dB/oct, 3: 6 dB/oct)
//       --xxxxxx total level, 0.75 dB steps of attenuation
inline constexpr uint8_t REG_LEVEL = 0x40;
inline uint8_t op_ksl(uint8_t v) { return v >> 6; }
inline uint8_t op_total_level(uint8_t v) { return v & 0x3F; }

// 0x60  xxxx---- attack rate
//       ----xxxx decay rate
inline constexpr uint8_t REG_ATTACK_DECAY = 0x60;
inline uint8_t op_attack(uint8_t v) { return v >> 4; }
inline uint8_t op_decay(uint8_t v) { return v & 0x0F; }

// 0x80  xxxx---- sustain level, 3 dB steps (15 means 93 dB)
//       ----xxxx release rate
inline constexpr uint8_t REG_SUSTAIN_RELEASE = 0x80;
inline uint8_t op_sustain(uint8_t v) { return v >> 4; }
inline uint8_t op_release(uint8_t v) { return v & 0x0F; }

// 0xE0  ------xx waveform: 0 sine, 1 half sine, 2 absolute sine,
//                3 quarter-sine pulses (taken only while 0x01 bit 5 is set)
inline constexpr uint8_t REG_WAVE = 0xE0;
inline uint8_t op_wave(uint8_t v) { return v & 0x03; }

// Channel registers: base + channel 0-8.
//
// 0xA0  xxxxxxxx F-number bits 7-0
inline constexpr uint8_t REG_FNUM_LOW = 0xA0;

// 0xB0  --x----- key on
//       ---xxx-- block (octave)
//       ------xx F-number bits 9-8
inline constexpr uint8_t REG_KEY_BLOCK = 0xB0;
inline bool ch_key_on(uint8_t v) { return (v >> 5) & 1; }
inline uint8_t ch_block(uint8_t v) { return (v >> 2) & 0x07; }
inline uint16_t ch_fnum(uint8_t low, uint8_t high) {
  return static_cast<uint16_t>(((high & 0x03) << 8) | low);
}

// 0xBD  x------- tremolo depth (0: 1 dB, 1: 4.8 dB)
//       -x------ vibrato depth (0: 7 cent, 1: 14 cent)
//       --x----- rhythm mode
//       ---x---- bass drum key
//       ----x--- snare drum key
//       -----x-- tom-tom key
//       ------x- top cymbal key
//       -------x hi-hat key
inline constexpr uint8_t REG_RHYTHM = 0xBD;
inline bool tremolo_deep(uint8_t v) { return (v >> 7) & 1; }
inline bool vibrato_deep(uint8_t v) { return (v >> 6) & 1; }
inline bool rhythm_mode(uint8_t v) { return (v >> 5) & 1; }
inline constexpr uint8_t KEY_BASS_DRUM = 0x10;
inline constexpr uint8_t KEY_SNARE = 0x08;
inline constexpr uint8_t KEY_TOM = 0x04;
inline constexpr uint8_t KEY_CYMBAL = 0x02;
inline constexpr uint8_t KEY_HIHAT = 0x01;

// 0xC0  ----xxx- modulator feedback (0 none, 1-7: pi/16 ... 4 pi)
//       -------x connection: 0 frequency modulation, 1 additive
inline constexpr uint8_t REG_FEEDBACK = 0xC0;
inline uint8_t ch_feedback(uint8_t v) { return (v >> 1) & 0x07; }
inline bool ch_additive(uint8_t v) { return v & 1; }

// Status byte, read from port 0x388:
//       x------- interrupt request: a timer flag is set
//       -x------ timer 1 has run out
//       --x----- timer 2 has run out
//       -----xx- read as ones on this chip
inline constexpr uint8_t STATUS_IRQ = 0x80;
inline constexpr uint8_t STATUS_TIMER1 = 0x40;
inline constexpr uint8_t STATUS_TIMER2 = 0x20;
inline constexpr uint8_t STATUS_FIXED_BITS = 0x06;

}  // namespace chip

#endif
