// Writes ROL scores and instrument bank files from readable tables in
// code. Used by the converter's tests and benchmark and by the example
// generator; the layouts are the ones rolconv reads.
#ifndef TOOLS_ROLWRITER_ROLWRITER_H
#define TOOLS_ROLWRITER_ROLWRITER_H

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "converter/bank_format.h"
#include "songdata/song_format.h"

namespace rolwriter {

struct Note {
  int16_t note;      // 0 is a rest; otherwise a semitone, 69 = A 440 Hz
  int16_t duration;  // ticks
};

struct InstrumentChange {
  int16_t tick;
  std::string name;  // written into the 9-byte field; 9 bytes leave no zero byte
};

struct Voice {
  std::vector<Note> notes;
  std::optional<int16_t> note_ticks;  // default: the sum of the durations
  std::vector<InstrumentChange> instruments;
  std::optional<int16_t> instrument_count;  // default: instruments.size()
  int16_t volume_events = 0;                // written as that many events
  int16_t pitch_events = 0;
};

struct Score {
  uint8_t mode = 1;             // 0: rhythm mode (voices 6-10 percussion)
  int16_t tempo_events = 0;     // written as that many events
  uint16_t ticks_per_beat = 4;  // header word at byte 2 (byte 0: version 1); rolconv ignores both
  std::array<Voice, 11> voices;
};

// The score file's bytes.
std::vector<uint8_t> write_score(const Score& score);

// Sum of a voice's durations, as the note-ticks word it gets by default.
int16_t total_ticks(const Voice& voice);

struct BankEntry {
  std::string name;
  std::array<uint8_t, BANK_DATA_RECORD_SIZE> data{};  // the bank's 30-byte data record
  uint8_t in_use = 1;
  std::optional<uint16_t> data_index;  // default: the entry's position
};

struct Bank {
  std::vector<BankEntry> entries;
  std::optional<int16_t> name_count;  // default: entries.size()
};

// Layout written: 8-byte header start, the counts and offsets at 8-19, the
// name list from BANK_NAME_LIST, the data records after it.
enum : uint32_t { BANK_NAME_LIST = BANK_HEADER + BANK_HEADER_SIZE };

std::vector<uint8_t> write_bank(const Bank& bank);

// The bank data record that carries an instrument record's fields (bank
// bytes 0, 1, 17 and 27 left 0).
std::array<uint8_t, BANK_DATA_RECORD_SIZE> bank_data(const InstrumentRecord& record);

// Writes bytes to a file; false on failure.
bool save_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace rolwriter

#endif
