// ROL score and bank file writer.
#include "tools/rolwriter/rolwriter.h"

#include <stdio.h>

#include <cstring>

namespace rolwriter {

namespace {

void put_word(std::vector<uint8_t>& out, int32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_dword(std::vector<uint8_t>& out, uint32_t value) {
  put_word(out, static_cast<int32_t>(value & 0xFFFF));
  put_word(out, static_cast<int32_t>(value >> 16));
}

void put_gap(std::vector<uint8_t>& out) { out.insert(out.end(), 15, 0); }

void put_name(std::vector<uint8_t>& out, const std::string& name) {
  for (size_t i = 0; i < 9; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// Tempo, volume and pitch events: a tick word and a 32-bit float factor
// of 1.0, which rolconv steps over.
void put_level_events(std::vector<uint8_t>& out, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    put_word(out, i);
    put_dword(out, 0x3F800000u);
  }
}

}  // namespace

int16_t total_ticks(const Voice& voice) {
  int32_t sum = 0;
  for (const Note& n : voice.notes) sum += n.duration;
  return static_cast<int16_t>(sum);
}

std::vector<uint8_t> write_score(const Score& score) {
  // Our header: a version word and the ticks per beat, for people and
  // tools; rolconv reads only the mode byte of it.
  std::vector<uint8_t> out(201, 0);
  out[0] = 1;
  out[2] = static_cast<uint8_t>(score.ticks_per_beat);
  out[3] = static_cast<uint8_t>(score.ticks_per_beat >> 8);
  out[53] = score.mode;
  put_word(out, score.tempo_events);
  put_level_events(out, score.tempo_events);
  for (const Voice& voice : score.voices) {
    put_gap(out);
    put_word(out, voice.note_ticks.value_or(total_ticks(voice)));
    for (const Note& n : voice.notes) {
      put_word(out, n.note);
      put_word(out, n.duration);
    }
    put_gap(out);
    put_word(out, voice.instrument_count.value_or(static_cast<int16_t>(voice.instruments.size())));
    for (const InstrumentChange& change : voice.instruments) {
      put_word(out, change.tick);
      put_name(out, change.name);
      out.insert(out.end(), 3, 0);
    }
    put_gap(out);
    put_word(out, voice.volume_events);
    put_level_events(out, voice.volume_events);
    put_gap(out);
    put_word(out, voice.pitch_events);
    put_level_events(out, voice.pitch_events);
  }
  return out;
}

std::vector<uint8_t> write_bank(const Bank& bank) {
  const uint32_t entries = static_cast<uint32_t>(bank.entries.size());
  std::vector<uint8_t> out;
  put_word(out, 1);  // format version of our own banks
  out.insert(out.end(), 6, 0);
  put_word(out, bank.name_count.value_or(static_cast<int16_t>(entries)));
  put_word(out, static_cast<int32_t>(entries));
  put_dword(out, BANK_NAME_LIST);
  put_dword(out, BANK_NAME_LIST + BANK_NAME_RECORD_SIZE * entries);
  for (uint32_t i = 0; i < entries; ++i) {
    const BankEntry& e = bank.entries[i];
    put_word(out, e.data_index.value_or(static_cast<uint16_t>(i)));
    out.push_back(e.in_use);
    put_name(out, e.name);
  }
  for (const BankEntry& e : bank.entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

std::array<uint8_t, BANK_DATA_RECORD_SIZE> bank_data(const InstrumentRecord& record) {
  uint8_t fields[INSTRUMENT_RECORD_SIZE];
  std::memcpy(fields, &record, sizeof fields);
  std::array<uint8_t, BANK_DATA_RECORD_SIZE> data{};
  for (size_t b = 0; b < data.size(); ++b) {
    if (BANK_TO_RECORD.byte[b] >= 0) data[b] = fields[BANK_TO_RECORD.byte[b]];
  }
  return data;
}

bool save_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace rolwriter
