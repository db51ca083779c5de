// The chip's operator slots beyond the register map (opl2map/opl2_map.h,
// whose names the chip uses as its own): every slot as a bit mask, and the
// slot that the chip works on first in its cycle.
#ifndef CHIP_SLOTS_H
#define CHIP_SLOTS_H

#include <cstdint>

#include "opl2map/opl2_map.h"

namespace chip {

using namespace opl2map;

inline constexpr uint32_t ALL_SLOTS = (1u << SLOTS) - 1;

// The test bits whose work is done every sample while they are set.
inline constexpr uint8_t TEST_PER_SAMPLE = TEST_PHASE_RESET | TEST_LFO_STEP | TEST_LFO_HOLD;
// The slots that rhythm mode turns into percussion: channels 6-8.
inline constexpr unsigned FIRST_RHYTHM_SLOT = MODULATOR_SLOT[BASS_DRUM_CHANNEL];

// Channel 8's carrier (the top cymbal in rhythm mode) is worked on first
// in the chip's cycle, before a sample's writes and counters reach it: it
// sees several of them a sample late.
inline constexpr unsigned LEADING_SLOT = CARRIER_SLOT[TOM_CYMBAL_CHANNEL];
inline constexpr uint32_t LEADING_BIT = 1u << LEADING_SLOT;

}  // namespace chip

#endif
