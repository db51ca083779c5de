// The instrument bank of the example scores: our own OPL2 voice designs.
// Rates run 0 (slowest) to 15 (fastest); sustain and total level are
// attenuations, 0 loudest. A sustaining envelope (eg_type 1) holds until
// the note is keyed off; a decaying one (eg_type 0) fades on its own.
#include "examples/notation.h"

namespace examples {

namespace {

struct Operator {
  uint8_t ksl, multiple, attack, decay, sustain, release, level, eg_type, am, vibrato, ksr, wave;
};

struct Design {
  const char* name;
  Operator mod, car;
  uint8_t feedback, connection;  // connection 1: modulator drives the carrier
};

// One line per operator:      ksl mul  ar  dr  sl  rr  tl  eg  am vib ksr wave
const Design designs[] = {
    // Struck, bright onset mellowing as it decays; feedback adds hammer.
    {"PIANO", {1, 1, 15, 4, 5, 5, 28, 0, 0, 0, 1, 0}, {1, 1, 15, 2, 4, 4, 0, 0, 0, 0, 1, 0}, 3, 1},
    // Bowed: slow swell, sustained, light vibrato; harmonics from mult 1:1.
    {"STRINGS", {0, 1, 7, 2, 2, 6, 23, 1, 0, 1, 0, 0}, {0, 1, 6, 1, 1, 6, 0, 1, 0, 1, 0, 0}, 4, 1},
    // Near-sine tone with a breathy feedback edge.
    {"FLUTE", {0, 2, 8, 3, 3, 7, 42, 1, 0, 0, 0, 0}, {0, 1, 7, 2, 1, 7, 0, 1, 0, 1, 0, 0}, 6, 1},
    // Round plucked bass: quick attack, the modulation decays to a hum.
    {"BASS", {0, 1, 15, 5, 6, 7, 18, 0, 0, 0, 0, 0}, {0, 1, 15, 3, 3, 7, 0, 1, 0, 0, 0, 0}, 5, 1},
    // Percussion. The bass drum uses both operators; the others only the
    // modulator fields (their carrier fields are ignored in rhythm mode).
    {"BDRUM",
     {0, 1, 15, 7, 15, 7, 14, 0, 0, 0, 0, 0},
     {0, 1, 15, 6, 15, 6, 0, 0, 0, 0, 0, 0},
     6,
     1},
    {"SNARE", {0, 1, 15, 7, 15, 7, 0, 0, 0, 0, 0, 0}, {0, 1, 15, 7, 15, 7, 0, 0, 0, 0, 0, 0}, 0, 1},
    {"TOMTOM",
     {0, 1, 15, 6, 15, 6, 0, 0, 0, 0, 0, 0},
     {0, 1, 15, 6, 15, 6, 0, 0, 0, 0, 0, 0},
     0,
     1},
    {"CYMBAL",
     {0, 1, 15, 3, 15, 3, 2, 0, 0, 0, 0, 0},
     {0, 1, 15, 3, 15, 3, 2, 0, 0, 0, 0, 0},
     0,
     1},
    {"HIHAT", {0, 1, 15, 9, 15, 9, 3, 0, 0, 0, 0, 0}, {0, 1, 15, 9, 15, 9, 3, 0, 0, 0, 0, 0}, 0, 1},
};

InstrumentRecord record_of(const Design& d) {
  InstrumentRecord r{};
  r.mod_ksl = d.mod.ksl;
  r.mod_multiple = d.mod.multiple;
  r.mod_attack = d.mod.attack;
  r.mod_sustain = d.mod.sustain;
  r.mod_eg_type = d.mod.eg_type;
  r.mod_decay = d.mod.decay;
  r.mod_release = d.mod.release;
  r.mod_level = d.mod.level;
  r.mod_am = d.mod.am;
  r.mod_vibrato = d.mod.vibrato;
  r.mod_ksr = d.mod.ksr;
  r.car_ksl = d.car.ksl;
  r.car_multiple = d.car.multiple;
  r.car_attack = d.car.attack;
  r.car_sustain = d.car.sustain;
  r.car_eg_type = d.car.eg_type;
  r.car_decay = d.car.decay;
  r.car_release = d.car.release;
  r.car_level = d.car.level;
  r.car_am = d.car.am;
  r.car_vibrato = d.car.vibrato;
  r.car_ksr = d.car.ksr;
  r.connection = d.connection;
  r.mod_wave = d.mod.wave;
  r.car_wave = d.car.wave;
  r.feedback = d.feedback;
  return r;
}

}  // namespace

rolwriter::Bank example_bank() {
  rolwriter::Bank bank;
  for (const Design& d : designs) {
    rolwriter::BankEntry entry;
    entry.name = d.name;
    entry.data = rolwriter::bank_data(record_of(d));
    bank.entries.push_back(entry);
  }
  return bank;
}

}  // namespace examples
