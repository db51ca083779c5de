// The voice layer of the FM driver: chip reset, rhythm mode, and the voice
// operations (instrument, note on, note off, level) over the OPL2's 9
// channels and 18 operators.
#include "fmdriver/fm_driver.h"

// Operator slot -> register offset: three groups of six, with gaps at 6-7
// and 14-15 where the chip has no operator.
const int16_t op_offset[FM_OPERATORS] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
    0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15,
};

// Voice -> slot of its carrier.
const int16_t carrier_slot[FM_CHANNELS] = {3, 4, 5, 9, 10, 11, 15, 16, 17};

FmState fm_state = FM_STATE_AT_LOAD;

namespace {

// Register bases. Operator registers add op_offset, channel registers add
// the channel number.
enum : uint16_t {
  REG_TEST = 0x01,             // --x----- waveform selection enable
  REG_CHARACTER = 0x20,        // x------- am, -x------ vibrato, --x----- eg type,
                               // ---x---- ksr, ----xxxx multiple
  REG_LEVEL = 0x40,            // xx------ key scale level, --xxxxxx total level
  REG_ATTACK_DECAY = 0x60,     // xxxx---- attack, ----xxxx decay
  REG_SUSTAIN_RELEASE = 0x80,  // xxxx---- sustain, ----xxxx release
  REG_FNUM_LOW = 0xA0,         // F-number bits 7-0
  REG_KEY_BLOCK = 0xB0,        // --x----- key on, ---xxx-- block, ------xx F-number 9-8
  REG_RHYTHM = 0xBD,           // --x----- rhythm mode, ---xxxxx percussion keys
  REG_FEEDBACK = 0xC0,         // ----xxx- feedback, -------x additive
  REG_WAVE = 0xE0,             // ------xx waveform
  REG_FIRST = 0x01,            // fm_reset clears 0x01 to REG_LAST
  REG_LAST = 0xF5,
};

// Bits of the registers above.
enum : uint8_t {
  WAVE_SELECT_ENABLE = 0x20,
  KEY_ON = 0x20,
  RHYTHM_MODE = 0x20,
  BASS_DRUM_KEY = 0x10,  // the key bit of voice v is this >> (v - 6)
  ADDITIVE = 0x01,
};

// Field weights: the shift of each field's position in its register.
enum : uint16_t {
  AM_WEIGHT = 128,
  VIBRATO_WEIGHT = 64,
  EG_TYPE_WEIGHT = 32,
  KSR_WEIGHT = 16,
  KSL_WEIGHT = 64,
  HIGH_NIBBLE_WEIGHT = 16,
  FEEDBACK_WEIGHT = 2,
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

// voice_slot entries 7 and 8 in each mode.
enum : int16_t {
  RHYTHM_SLOT_7 = 16,
  RHYTHM_SLOT_8 = 14,
  MELODIC_SLOT_7 = 13,
  MELODIC_SLOT_8 = 14,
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
  fm_write(REG_ATTACK_DECAY + offset, attack * HIGH_NIBBLE_WEIGHT + decay);
  fm_write(REG_SUSTAIN_RELEASE + offset, sustain * HIGH_NIBBLE_WEIGHT + release);
  fm_write(REG_WAVE + offset, wave);
}

}  // namespace

void fm_reset(int16_t rhythm) {
  for (uint16_t reg = REG_FIRST; reg <= REG_LAST; ++reg) {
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
  const uint16_t m = static_cast<uint16_t>(op_offset[fm_state.voice_slot[voice]]);
  write_operator(m, r->mod_am, r->mod_vibrato, r->mod_eg_type, r->mod_ksr, r->mod_multiple,
                 r->mod_ksl, r->mod_level, r->mod_attack, r->mod_decay, r->mod_sustain,
                 r->mod_release, r->mod_wave);
  // Snare drum, tom-tom, cymbal and hi-hat have one operator each.
  if (fm_state.rhythm_on && voice > FM_BASS_DRUM) {
    return;
  }
  const uint16_t c = static_cast<uint16_t>(op_offset[carrier_slot[voice]]);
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
  fm_write(REG_LEVEL + static_cast<uint16_t>(op_offset[fm_state.voice_slot[voice]]), level);
}
