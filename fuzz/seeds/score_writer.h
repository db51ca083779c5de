// Writers of small ROL scores and instrument banks for the converter's
// seed corpus, laid out as the converter reads them.
#ifndef FUZZ_SEEDS_SCORE_WRITER_H
#define FUZZ_SEEDS_SCORE_WRITER_H

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace seeds {

using Bytes = std::vector<uint8_t>;

inline void put_word(Bytes& b, int value) {
  b.push_back(uint8_t(value));
  b.push_back(uint8_t(value >> 8));
}
inline void put_dword(Bytes& b, uint32_t value) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(value >> (8 * i)));
}
inline void put_zeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }
inline void put_name(Bytes& b, const std::string& name) {
  char field[9] = {};
  std::strncpy(field, name.c_str(), 8);
  b.insert(b.end(), field, field + 9);
}

struct Note {
  int number;  // 0 is a rest
  int duration;
};
struct InstrumentChange {
  int tick;
  std::string name;
};
struct Voice {
  int note_ticks = 0;
  std::vector<Note> notes;
  std::vector<InstrumentChange> instruments;
  int volume_events = 0;
  int pitch_events = 0;
};

// Score header: 53 bytes not read, the mode byte (0 = rhythm mode), 147
// bytes not read, the tempo event count at 201 and its 6-byte events; then
// the 11 voice sections, each part after 15 bytes not read.
inline Bytes rol_score(uint8_t mode, const std::array<Voice, 11>& voices, int tempo_events = 1) {
  Bytes b;
  put_zeros(b, 53);
  b.push_back(mode);
  put_zeros(b, 147);
  put_word(b, tempo_events);
  put_zeros(b, 6 * size_t(tempo_events));
  for (const Voice& v : voices) {
    put_zeros(b, 15);
    put_word(b, v.note_ticks);
    for (const Note& n : v.notes) {
      put_word(b, n.number);
      put_word(b, n.duration);
    }
    put_zeros(b, 15);
    put_word(b, int(v.instruments.size()));
    for (const InstrumentChange& i : v.instruments) {
      put_word(b, i.tick);
      put_name(b, i.name);
      put_zeros(b, 3);
    }
    put_zeros(b, 15);
    put_word(b, v.volume_events);
    put_zeros(b, 6 * size_t(v.volume_events));
    put_zeros(b, 15);
    put_word(b, v.pitch_events);
    put_zeros(b, 6 * size_t(v.pitch_events));
  }
  return b;
}

struct BankEntry {
  std::string name;
  bool in_use = true;
  uint16_t data_index;
};

// Bank: 8 bytes not read, the name-record count, a word not used, the
// name list's and the data area's offsets; 12-byte name records (data
// index, in-use flag, name); 30-byte data records, here numbered so that
// records tell apart.
inline Bytes instrument_bank(const std::vector<BankEntry>& entries, int data_records) {
  constexpr uint32_t HEADER = 20;
  const uint32_t names_at = HEADER;
  const uint32_t data_at = names_at + 12 * uint32_t(entries.size());
  Bytes b;
  put_zeros(b, 8);
  put_word(b, int(entries.size()));
  put_word(b, int(entries.size()));
  put_dword(b, names_at);
  put_dword(b, data_at);
  for (const BankEntry& e : entries) {
    put_word(b, e.data_index);
    b.push_back(e.in_use ? 1 : 0);
    put_name(b, e.name);
  }
  for (int r = 0; r < data_records; ++r) {
    for (int i = 0; i < 30; ++i) b.push_back(uint8_t((r * 7 + i) & 0x0F));
  }
  return b;
}

// The converter target's input: the score's length, then score and bank.
inline Bytes converter_input(const Bytes& score, const Bytes& bank) {
  Bytes b;
  put_word(b, int(score.size()));
  b.insert(b.end(), score.begin(), score.end());
  b.insert(b.end(), bank.begin(), bank.end());
  return b;
}

}  // namespace seeds

#endif
