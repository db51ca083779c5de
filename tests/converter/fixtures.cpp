// Shared converter test fixtures.
#include "tests/converter/fixtures.h"

// Builds the bank and the worked example from small formulas and tables, and states the expected
// song bytes separately, so that tests compare the converter with values it did not produce.
// test_record must follow the byte formula in test_bank: a change to one needs the same change to
// the other.
rolwriter::Bank test_bank() {
  rolwriter::Bank bank;
  const char* names[] = {"PIANO", "FLUTE", "BASS", "ORGAN"};
  for (int k = 0; k < 4; ++k) {
    rolwriter::BankEntry entry;
    entry.name = names[k];
    // Within an entry the 30 values are all different and none is 0, so a swapped byte shows and
    // cannot pass for a reserved one.
    for (int b = 0; b < 30; ++b) entry.data[b] = static_cast<uint8_t>(16 * k + b + 1);
    bank.entries.push_back(entry);
  }
  return bank;
}

Bytes test_bank_bytes() { return rolwriter::write_bank(test_bank()); }

std::array<uint8_t, 28> test_record(int k) {
  // Bank byte that fills each record byte; -1: the reserved bytes, 0.
  const int from_bank[28] = {2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, -1,
                             18, 19, 20, 21, 22, 23, 24, 25, 26, 14, 28, 29, 4,  -1};
  std::array<uint8_t, 28> record{};
  for (int i = 0; i < 28; ++i) {
    // For k = 1 the first record byte comes from bank byte 2 and is 16 + 2 + 1 = 19.
    record[i] = from_bank[i] < 0 ? 0 : static_cast<uint8_t>(16 * k + from_bank[i] + 1);
  }
  return record;
}

rolwriter::Score worked_example_score() {
  rolwriter::Score score;
  score.mode = 1;
  score.voices[0].instruments = {{0, "PIANO"}};
  score.voices[0].notes = {{60, 4}, {62, 4}};
  score.voices[1].notes = {{0, 2}, {67, 6}};
  return score;
}

Bytes worked_example_song() {
  std::array<uint8_t, 28> piano = test_record(0);
  // Note 67 starts at tick 2 after its rest and note 62 at tick 4, hence two waits of 2.
  return concat({{0x00, 0x01},
                 Bytes(piano.begin(), piano.end()),
                 {0x02, 0x00, 0x00},
                 {0x00, 0x00, 0x3C, 0x04, 0x00},
                 {0x03, 0x02, 0x00},
                 {0x00, 0x01, 0x43, 0x06, 0x00},
                 {0x03, 0x02, 0x00},
                 {0x00, 0x00, 0x3E, 0x04, 0x00},
                 {0x04}});
}

Bytes bytes_of(const rolwriter::Score& score) { return rolwriter::write_score(score); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
