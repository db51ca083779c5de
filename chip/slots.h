// The chip's 18 operator slots and 9 channels: which register offset
// addresses which slot, which two slots make a channel, and the slots and
// channels that rhythm mode turns into percussion.
#ifndef CHIP_SLOTS_H
#define CHIP_SLOTS_H

#include <cstdint>

namespace chip {

inline constexpr unsigned SLOTS = 18;
inline constexpr unsigned CHANNELS = 9;
inline constexpr uint32_t ALL_SLOTS = (1u << SLOTS) - 1;

// Channel -> its modulator (first operator) and carrier (second) slot.
inline constexpr uint8_t MODULATOR_SLOT[CHANNELS] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
inline constexpr uint8_t CARRIER_SLOT[CHANNELS] = {3, 4, 5, 9, 10, 11, 15, 16, 17};

// Slot -> its operator register offset (0x00-0x05, 0x08-0x0D, 0x10-0x15).
inline constexpr uint8_t OFFSET_OF_SLOT[SLOTS] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                                  0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                                  0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

// Operator register offset (0x00-0x15) -> slot 0-17, or -1 for the
// offsets 0x06, 0x07, 0x0E, 0x0F that address nothing.
inline int slot_of_offset(unsigned offset) {
  if (offset > 0x15 || (offset & 7) > 5) return -1;
  return static_cast<int>((offset >> 3) * 6 + (offset & 7));
}
inline unsigned channel_of_slot(unsigned slot) { return (slot / 6) * 3 + (slot % 6) % 3; }

// Rhythm mode: channel 6 is the bass drum, a two-operator voice whose
// modulator is never heard; channel 7's modulator is the hi-hat and its
// carrier the snare drum; channel 8's modulator the tom-tom and its
// carrier the top cymbal.
inline constexpr unsigned BASS_DRUM_CHANNEL = 6;
inline constexpr unsigned HIHAT_SNARE_CHANNEL = 7;
inline constexpr unsigned TOM_CYMBAL_CHANNEL = 8;
inline constexpr unsigned FIRST_RHYTHM_SLOT = 12;
inline constexpr unsigned BASS_DRUM_MODULATOR = MODULATOR_SLOT[BASS_DRUM_CHANNEL];
inline constexpr unsigned BASS_DRUM_CARRIER = CARRIER_SLOT[BASS_DRUM_CHANNEL];
inline constexpr unsigned HIHAT = MODULATOR_SLOT[HIHAT_SNARE_CHANNEL];
inline constexpr unsigned SNARE_DRUM = CARRIER_SLOT[HIHAT_SNARE_CHANNEL];
inline constexpr unsigned TOM_TOM = MODULATOR_SLOT[TOM_CYMBAL_CHANNEL];
inline constexpr unsigned TOP_CYMBAL = CARRIER_SLOT[TOM_CYMBAL_CHANNEL];

// Channel 8's carrier (the top cymbal in rhythm mode) is worked on first
// in the chip's cycle, before a sample's writes and counters reach it: it
// sees several of them a sample late.
inline constexpr unsigned LEADING_SLOT = CARRIER_SLOT[TOM_CYMBAL_CHANNEL];
inline constexpr uint32_t LEADING_BIT = 1u << LEADING_SLOT;

}  // namespace chip

#endif
