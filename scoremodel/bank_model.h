// An instrument bank held in memory: its instruments by name, every field
// of each one's record with the field's range, and the edits an
// instrument editor makes (a field set, a rename, a copy). A bank read
// and written unedited gives the same bytes; field edits and renames are
// made in place, a copy lays the bank out anew as our own writer does.
// The layout is the converter's (converter/bank_format.h).
#ifndef SCOREMODEL_BANK_MODEL_H
#define SCOREMODEL_BANK_MODEL_H

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "converter/bank_format.h"
#include "converter/name_table.h"
#include "songdata/song_format.h"

namespace scoremodel {

using BankData = std::array<uint8_t, BANK_DATA_RECORD_SIZE>;

// Every field of the record (songdata's INSTRUMENT_FIELDS) is edited
// from 0 to the largest value its register bits hold. The connection bit
// holds 0 (the operators' outputs added) or 1 (the modulator modulates the
// carrier), though rolconv copies any byte and the driver tests it for
// zero only.
constexpr uint8_t field_largest(const InstrumentField& field) {
  return static_cast<uint8_t>((1u << field.width) - 1);
}

// The field of that name, or null.
const InstrumentField* find_field(const std::string& name);

// A bank data record and the instrument record it carries (bank bytes 0,
// 1, 17 and 27 carry nothing; record bytes 13 and 27 are left 0).
BankData bank_data(const InstrumentRecord& record);
InstrumentRecord instrument_record(const BankData& data);

// A bank as our writer lays it out: the header's first 8 bytes, the
// counts and offsets at 8-19, the name list from BANK_NAME_LIST, the data
// records after it, one per entry.
struct BankEntry {
  std::string name;  // written into the 9-byte field; 9 bytes leave no zero byte
  BankData data{};
  uint8_t in_use = 1;
  std::optional<uint16_t> data_index;  // default: the entry's position
};

struct BankLayout {
  std::array<uint8_t, BANK_HEADER> start{1};  // a format version word of 1
  std::vector<BankEntry> entries;
  std::optional<int16_t> name_count;  // default: entries.size()
};

enum : uint32_t { BANK_NAME_LIST = BANK_HEADER + BANK_HEADER_SIZE };

std::vector<uint8_t> write_bank(const BankLayout& bank);

// One instrument of a read bank: its name record and its data record.
struct BankInstrument {
  std::string name;
  bool in_use = false;
  uint16_t data_index = 0;
  BankData data{};
  size_t name_at = 0, data_at = 0;  // file offsets of the two records
  bool has_data = false;            // false: an unused name whose data record lies past the end
  InstrumentRecord record() const { return instrument_record(data); }
};

class Bank {
 public:
  // False (and `why` says what) when the bank's counts or offsets lead
  // outside it.
  bool read(const uint8_t* bytes, size_t size, std::string* why);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const std::vector<BankInstrument>& instruments() const { return instruments_; }

  // The instrument rolconv finds for the name (the first in-use record,
  // letters compared without regard to case), or -1.
  int find(const std::string& name) const;

  // Each returns empty when made, else why not.
  std::string set_field(int instrument, const std::string& field, int value);
  std::string rename(int instrument, const std::string& name);
  std::string copy(int instrument, const std::string& name);

 private:
  std::string check_new_name(const std::string& name) const;

  std::vector<uint8_t> bytes_;
  std::vector<BankInstrument> instruments_;
};

}  // namespace scoremodel

#endif
