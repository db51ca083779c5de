// The voice layer of the FM driver: chip reset, rhythm mode, and the voice
// operations (instrument, note on, note off, level) over the OPL2's 9
// channels and 18 operators.
#include "fmdriver/fm_driver.h"
#include "opl2map/opl2_map.h"

FmState fm_state = FM_STATE_AT_LOAD;

namespace {

using opl2map::OFFSET_OF_SLOT;
using opl2map::REG_ATTACK_DECAY;
using opl2map::REG_CHARACTER;
using opl2map::REG_FEEDBACK;
using opl2map::REG_FNUM_LOW;
using opl2map::REG_KEY_BLOCK;
using opl2map::REG_LEVEL;
using opl2map::REG_RHYTHM;
using opl2map::REG_SUSTAIN_RELEASE;
using opl2map::REG_TEST;
using opl2map::REG_WAVE;
using opl2map::weight;

// fm_reset clears 0x01 to the last register.
constexpr uint16_t REG_FIRST = opl2map::REG_TEST;

// Bits of the registers above.
enum : uint8_t {
  WAVE_SELECT_ENABLE = weight(opl2map::WAVE_SELECT_ENABLE),
  KEY_ON = weight(opl2map::KEY_ON),
  RHYTHM_MODE = weight(opl2map::RHYTHM_MODE),
  BASS_DRUM_KEY = opl2map::KEY_BASS_DRUM,  // the key bit of voice v is this >> (v - 6)
  ADDITIVE = weight(opl2map::ADDITIVE),
};

// Field weights: what one unit of each field adds to its register.
enum : uint16_t {
  AM_WEIGHT = weight(opl2map::TREMOLO),
  VIBRATO_WEIGHT = weight(opl2map::VIBRATO),
  EG_TYPE_WEIGHT = weight(opl2map::SUSTAINING),
  KSR_WEIGHT = weight(opl2map::KEY_SCALE_RATE),
  KSL_WEIGHT = weight(opl2map::KEY_SCALE_LEVEL),
  ATTACK_WEIGHT = weight(opl2map::ATTACK),
  SUSTAIN_WEIGHT = weight(opl2map::SUSTAIN),
  FEEDBACK_WEIGHT = weight(opl2map::FEEDBACK),
};

// Percussion pitches that rhythm mode sets: channel 7 (snare drum, hi-hat)
// F-number 0x334 block 1, channel 8 (tom-tom, cymbal) F-number 0x2B4 block 3.
struct RegisterValue {
  uint8_t reg;
  uint8_t value;
};
const RegisterValue rhythm_pitches[] = {
    {0xA7, 0x34},
    {0xB7, 0x07},
    {0xA8, 0xB4},
    {0xB8, 0x0E},
};

// voice_slot entries 7 and 8 in each mode: the snare drum and the tom-tom,
// or the modulators of channels 7 and 8.
enum : int16_t {
  RHYTHM_SLOT_7 = opl2map::SNARE_DRUM,
  RHYTHM_SLOT_8 = opl2map::TOM_TOM,
  MELODIC_SLOT_7 = opl2map::MODULATOR_SLOT[7],
  MELODIC_SLOT_8 = opl2map::MODULATOR_SLOT[8],
};

bool voice_valid(int16_t voice) {
  return voice >= 0 && voice < (fm_state.rhythm_on ? int16_t{SONG_VOICES} : int16_t{FM_CHANNELS});
}

bool percussion(int16_t voice) { return fm_state.rhythm_on && voice >= FM_FIRST_PERCUSSION; }

uint8_t percussion_key(int16_t voice) {
  return static_cast<uint8_t>(BASS_DRUM_KEY >> (voice - FM_FIRST_PERCUSSION));
}

// The five operator registers of one operator, from one side's fields.
// Fields are added unmasked, as wide as they come.
void write_operator(uint16_t offset, uint16_t am, uint16_t vibrato, uint16_t eg_type, uint16_t ksr,
                    uint16_t multiple, uint16_t ksl, uint16_t level, uint16_t attack,
                    uint16_t decay, uint16_t sustain, uint16_t release, uint16_t wave) {
  fm_write(REG_CHARACTER + offset, am * AM_WEIGHT + vibrato * VIBRATO_WEIGHT +
                                       eg_type * EG_TYPE_WEIGHT + ksr * KSR_WEIGHT + multiple);
  fm_write(REG_LEVEL + offset, ksl * KSL_WEIGHT + level);
  fm_write(REG_ATTACK_DECAY + offset, attack * ATTACK_WEIGHT + decay);
  fm_write(REG_SUSTAIN_RELEASE + offset, sustain * SUSTAIN_WEIGHT + release);
  fm_write(REG_WAVE + offset, wave);
}

}  // namespace

void fm_reset(int16_t rhythm) {
  for (uint16_t reg = REG_FIRST; reg <= opl2map::REG_LAST; ++reg) {
    fm_write(reg, 0);
  }
  fm_write(REG_TEST, WAVE_SELECT_ENABLE);
  fm_set_rhythm(rhythm);
}

void fm_set_rhythm(int16_t on) {
  if (on) {
    fm_write(REG_RHYTHM, RHYTHM_MODE);
    fm_state.bd_shadow = RHYTHM_MODE;
    fm_state.rhythm_on = 1;
    fm_state.voice_slot[7] = RHYTHM_SLOT_7;
    fm_state.voice_slot[8] = RHYTHM_SLOT_8;
    for (const RegisterValue& rv : rhythm_pitches) {
      fm_write(rv.reg, rv.value);
    }
  } else {
    fm_write(REG_RHYTHM, 0);
    fm_state.rhythm_on = 0;
    fm_state.bd_shadow = 0;
    fm_state.voice_slot[7] = MELODIC_SLOT_7;
    fm_state.voice_slot[8] = MELODIC_SLOT_8;
  }
}

void fm_set_instrument(int16_t voice, const InstrumentRecord* r) {
  if (!voice_valid(voice)) {
    return;
  }
  const uint16_t m = static_cast<uint16_t>(OFFSET_OF_SLOT[fm_state.voice_slot[voice]]);
  write_operator(m, r->mod_am, r->mod_vibrato, r->mod_eg_type, r->mod_ksr, r->mod_multiple,
                 r->mod_ksl, r->mod_level, r->mod_attack, r->mod_decay, r->mod_sustain,
                 r->mod_release, r->mod_wave);
  // Snare drum, tom-tom, cymbal and hi-hat have one operator each.
  if (fm_state.rhythm_on && voice > FM_BASS_DRUM) {
    return;
  }
  const uint16_t c = static_cast<uint16_t>(OFFSET_OF_SLOT[opl2map::CARRIER_SLOT[voice]]);
  write_operator(c, r->car_am, r->car_vibrato, r->car_eg_type, r->car_ksr, r->car_multiple,
                 r->car_ksl, r->car_level, r->car_attack, r->car_decay, r->car_sustain,
                 r->car_release, r->car_wave);
  fm_write(REG_FEEDBACK + static_cast<uint16_t>(voice),
           r->feedback * FEEDBACK_WEIGHT + (r->connection == 0 ? ADDITIVE : 0));
}

void fm_note_on(int16_t voice, uint16_t pitch) {
  if (!voice_valid(voice)) {
    return;
  }
  const uint8_t low = static_cast<uint8_t>(pitch);
  const uint8_t high = static_cast<uint8_t>(pitch >> 8);
  if (percussion(voice)) {
    fm_state.bd_shadow |= percussion_key(voice);
    // Only the bass drum and the tom-tom have a pitch of their own; the
    // others share channels 7 and 8.
    if (voice == FM_BASS_DRUM || voice == FM_TOM_TOM) {
      fm_write(REG_FNUM_LOW + static_cast<uint16_t>(voice), low);
      fm_write(REG_KEY_BLOCK + static_cast<uint16_t>(voice), high);
    }
    fm_write(REG_RHYTHM, static_cast<uint16_t>(fm_state.bd_shadow));
    return;
  }
  const uint8_t key_block = high | KEY_ON;
  fm_write(REG_FNUM_LOW + static_cast<uint16_t>(voice), low);
  fm_write(REG_KEY_BLOCK + static_cast<uint16_t>(voice), key_block);
  fm_state.b0_shadow[voice] = key_block;
}

void fm_note_off(int16_t voice) {
  if (!voice_valid(voice)) {
    return;
  }
  if (percussion(voice)) {
    fm_state.bd_shadow &= 0xFF - percussion_key(voice);
    fm_write(REG_RHYTHM, static_cast<uint16_t>(fm_state.bd_shadow));
    return;
  }
  // Block and F-number stay, so the release sounds at the note's pitch.
  fm_write(REG_KEY_BLOCK + static_cast<uint16_t>(voice),
           fm_state.b0_shadow[voice] & ~KEY_ON & 0xFF);
}

void fm_set_level(int16_t voice, uint16_t level) {
  if (!voice_valid(voice)) {
    return;
  }
  fm_write(REG_LEVEL + static_cast<uint16_t>(OFFSET_OF_SLOT[fm_state.voice_slot[voice]]), level);
}
