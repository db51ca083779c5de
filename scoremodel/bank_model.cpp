// Reading, editing and writing instrument banks.
#include "scoremodel/bank_model.h"

#include <cstring>

namespace scoremodel {

namespace {

// Keeps a bank as its raw file bytes together with a parsed list of instruments whose offsets
// point back into those bytes. Reading builds the list; field edits and renames then change the
// list and the bytes in step, while a copy writes a new bank and reads it back to renew the
// offsets. Words and dwords are stored low byte first. The editing methods test their arguments
// before changing anything and report a refusal as text.
void put_word(std::vector<uint8_t>& out, int32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_dword(std::vector<uint8_t>& out, uint32_t value) {
  put_word(out, static_cast<int32_t>(value & 0xFFFF));
  put_word(out, static_cast<int32_t>(value >> 16));
}

// Fills the whole field, padding with zeros, so nothing of a longer earlier name remains. A name
// as long as the field or longer leaves no terminating zero.
void put_name(uint8_t* field, const std::string& name) {
  for (size_t i = 0; i < NAME_FIELD_SIZE; ++i)
    field[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
}

// The top byte is widened to unsigned before its shift, as shifting it as an int could run into
// the sign bit.
uint32_t dword_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
         (static_cast<uint32_t>(p[3]) << 24);
}

std::string field_name(const uint8_t* field) {
  return std::string(reinterpret_cast<const char*>(field), name_length(field));
}

}  // namespace

const InstrumentField* find_field(const std::string& name) {
  for (const InstrumentField& f : INSTRUMENT_FIELDS)
    if (name == f.name) return &f;
  return nullptr;
}

// A negative entry in BANK_TO_RECORD marks a bank byte that carries nothing; it stays 0 here.
// Going to a record and back therefore loses whatever such bytes held.
BankData bank_data(const InstrumentRecord& record) {
  uint8_t fields[INSTRUMENT_RECORD_SIZE];
  std::memcpy(fields, &record, sizeof fields);
  BankData data{};
  for (size_t b = 0; b < data.size(); ++b)
    if (BANK_TO_RECORD.byte[b] >= 0) data[b] = fields[BANK_TO_RECORD.byte[b]];
  return data;
}

InstrumentRecord instrument_record(const BankData& data) {
  uint8_t fields[INSTRUMENT_RECORD_SIZE] = {};
  for (size_t b = 0; b < data.size(); ++b)
    if (BANK_TO_RECORD.byte[b] >= 0) fields[BANK_TO_RECORD.byte[b]] = data[b];
  InstrumentRecord record;
  std::memcpy(&record, fields, sizeof record);
  return record;
}

// Each name record is a word, a flag byte and a 9-byte name, 12 bytes in all, so with three
// entries the data records begin 36 bytes after BANK_NAME_LIST. The offsets are written before the
// lists they point to, so they must be computed from the entry count, and a change to the record
// layout must change them too.
std::vector<uint8_t> write_bank(const BankLayout& bank) {
  const uint32_t entries = static_cast<uint32_t>(bank.entries.size());
  std::vector<uint8_t> out(bank.start.begin(), bank.start.end());
  put_word(out, bank.name_count.value_or(static_cast<int16_t>(entries)));
  put_word(out, static_cast<int32_t>(entries));
  put_dword(out, BANK_NAME_LIST);
  put_dword(out, BANK_NAME_LIST + BANK_NAME_RECORD_SIZE * entries);
  for (uint32_t i = 0; i < entries; ++i) {
    const BankEntry& e = bank.entries[i];
    put_word(out, e.data_index.value_or(static_cast<uint16_t>(i)));
    out.push_back(e.in_use);
    out.resize(out.size() + NAME_FIELD_SIZE);
    // The address is taken after the resize, which may move the vector's storage.
    put_name(&out[out.size() - NAME_FIELD_SIZE], e.name);
  }
  for (const BankEntry& e : bank.entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

bool Bank::read(const uint8_t* bytes, size_t size, std::string* why) {
  if (size < BANK_NAME_LIST) {
    *why = "the bank ends before its counts and offsets";
    return false;
  }
  // The loop runs on the first count word, read as signed: zero or a negative value gives a bank
  // with no instruments, not a failure.
  const int16_t count = static_cast<int16_t>(bytes[BANK_HEADER] | (bytes[BANK_HEADER + 1] << 8));
  // Offsets are held in 64 bits so that adding a record's position to a dword near its maximum
  // cannot wrap and slip past the size checks.
  const uint64_t names = dword_at(bytes + BANK_HEADER + 4);
  const uint64_t data = dword_at(bytes + BANK_HEADER + 8);
  std::vector<BankInstrument> list;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t at = names + BANK_NAME_RECORD_SIZE * static_cast<uint64_t>(i);
    if (at + BANK_NAME_RECORD_SIZE > size) {
      *why = "the bank's name list runs past its end";
      return false;
    }
    BankInstrument ins;
    ins.name_at = static_cast<size_t>(at);
    ins.data_index = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    ins.in_use = bytes[at + BANK_NAME_RECORD_IN_USE] != 0;
    ins.name = field_name(bytes + at + BANK_NAME_RECORD_NAME);
    // The data record is found by the stored index, not by the name's position, so several names
    // may share one record and then have the same data_at.
    const uint64_t record_at = data + uint64_t{BANK_DATA_RECORD_SIZE} * ins.data_index;
    if (record_at + BANK_DATA_RECORD_SIZE <= size) {
      ins.data_at = static_cast<size_t>(record_at);
      ins.has_data = true;
      std::memcpy(ins.data.data(), bytes + record_at, ins.data.size());
    } else if (ins.in_use) {
      *why = "instrument " + ins.name + "'s data record lies past the bank's end";
      return false;
    }
    list.push_back(ins);
  }
  // The members are replaced only here, after the whole list has been read, so a failed read
  // leaves the bank as it was.
  bytes_.assign(bytes, bytes + size);
  instruments_ = std::move(list);
  return true;
}

int Bank::find(const std::string& name) const {
  uint8_t wanted[NAME_FIELD_SIZE + 1] = {};
  // The name is cut to NAME_MAX_LENGTH and the buffer is one byte longer than the field, so
  // `wanted` ends in a zero byte for the comparison.
  put_name(wanted, name.substr(0, NAME_MAX_LENGTH));
  for (size_t i = 0; i < instruments_.size(); ++i) {
    const BankInstrument& ins = instruments_[i];
    if (ins.in_use && names_equal(bytes_.data() + ins.name_at + BANK_NAME_RECORD_NAME, wanted))
      return static_cast<int>(i);
  }
  return -1;
}

std::string Bank::set_field(int instrument, const std::string& field, int value) {
  if (instrument < 0 || static_cast<size_t>(instrument) >= instruments_.size())
    return "the bank has no instrument " + std::to_string(instrument);
  const InstrumentField* f = find_field(field);
  if (!f) return "an instrument has no field " + field;
  if (value < 0 || value > field_largest(*f))
    return field + " lies in 0-" + std::to_string(field_largest(*f)) + ", not " +
           std::to_string(value);
  BankInstrument& ins = instruments_[static_cast<size_t>(instrument)];
  if (!ins.has_data) return "instrument " + ins.name + " has no data record in the bank";
  // The table maps bank bytes to record bytes, so the field's place in the bank is found by
  // scanning for the entries that name its record byte.
  for (size_t b = 0; b < ins.data.size(); ++b) {
    if (BANK_TO_RECORD.byte[b] != f->byte) continue;
    // Every name record that shares the data record sees the change.
    for (BankInstrument& other : instruments_)
      if (other.has_data && other.data_at == ins.data_at)
        other.data[b] = static_cast<uint8_t>(value);
    // The parsed copies may be several but the file holds the shared record once, so this single
    // write brings bytes() into line with them.
    bytes_[ins.data_at + b] = static_cast<uint8_t>(value);
  }
  return "";
}

std::string Bank::check_new_name(const std::string& name) const {
  if (name.empty() || name.size() > NAME_MAX_LENGTH)
    return "an instrument name has 1 to 8 characters";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
      return "an instrument name is printable ASCII without spaces";
  // find() skips records not in use, so the name of an unused record may be taken again.
  if (find(name) >= 0) return "the bank already has an instrument " + name;
  return "";
}

std::string Bank::rename(int instrument, const std::string& name) {
  if (instrument < 0 || static_cast<size_t>(instrument) >= instruments_.size())
    return "the bank has no instrument " + std::to_string(instrument);
  BankInstrument& ins = instruments_[static_cast<size_t>(instrument)];
  const int same = find(name);
  if (same != instrument) {
    if (std::string why = check_new_name(name); !why.empty()) return why;
  }
  put_name(&bytes_[ins.name_at + BANK_NAME_RECORD_NAME], name);
  ins.name = name;
  return "";
}

std::string Bank::copy(int instrument, const std::string& name) {
  if (instrument < 0 || static_cast<size_t>(instrument) >= instruments_.size())
    return "the bank has no instrument " + std::to_string(instrument);
  if (std::string why = check_new_name(name); !why.empty()) return why;
  // The count is a signed word in the file, so 32,767 instruments is the most that read() can get
  // back.
  if (instruments_.size() >= static_cast<size_t>(INT16_MAX)) return "the bank is full";
  // The name list and the data area may lie anywhere in the file: a new
  // instrument is made room for by laying the whole bank out anew.
  BankLayout layout;
  std::memcpy(layout.start.data(), bytes_.data(), layout.start.size());
  // No data_index is given, so each entry is written with its own position as index. Names that
  // shared a data record come out with one each, and a later set_field on one no longer reaches
  // the others. An unused name that had no data record gains one of zeros.
  for (const BankInstrument& ins : instruments_)
    layout.entries.push_back(BankEntry{ins.name, ins.data, uint8_t(ins.in_use ? 1 : 0), {}});
  layout.entries.push_back(
      BankEntry{name, instruments_[static_cast<size_t>(instrument)].data, 1, {}});
  // Records taken from the old file keep their bytes, in-use flags above
  // 1 included.
  for (size_t i = 0; i < instruments_.size(); ++i)
    layout.entries[i].in_use = bytes_[instruments_[i].name_at + BANK_NAME_RECORD_IN_USE];
  const std::vector<uint8_t> bytes = write_bank(layout);
  std::string why;
  // Reading the new bytes back recomputes name_at and data_at for the new layout. Existing
  // instruments keep their positions in the list and the copy comes last.
  return read(bytes.data(), bytes.size(), &why) ? "" : why;
}

}  // namespace scoremodel
