// The bank model: an unedited bank comes back byte for byte, and a field
// edit, a rename and a copy give the bank in which rolconv finds what the
// edit made; edits outside a field's range or to a name in use are refused.
#include "scoremodel/bank_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "tools/rolwriter/rolwriter.h"

namespace {

using scoremodel::Bank;

Bank example() {
  const std::vector<uint8_t> bytes = rolwriter::write_bank(examples::example_bank());
  Bank bank;
  std::string why;
  EXPECT_TRUE(bank.read(bytes.data(), bytes.size(), &why)) << why;
  return bank;
}

// The record rolconv writes into a song for the instrument of that name.
std::vector<uint8_t> converted_record(const Bank& bank, const std::string& name) {
  rolwriter::Score s;
  s.voices[0].notes = {{60, 1}};
  s.voices[0].instruments = {{0, name}};
  const std::vector<uint8_t> rol = rolwriter::write_score(s);
  memory_conversion c =
      convert_in_memory(rol.data(), rol.size(), bank.bytes().data(), bank.bytes().size());
  if (c.status != 0) return {};
  return std::vector<uint8_t>(c.song.begin() + SONG_INSTRUMENTS,
                              c.song.begin() + SONG_INSTRUMENTS + INSTRUMENT_RECORD_SIZE);
}

std::vector<uint8_t> bytes_of(const InstrumentRecord& r) {
  std::vector<uint8_t> b(INSTRUMENT_RECORD_SIZE);
  std::memcpy(b.data(), &r, b.size());
  return b;
}

TEST(BankModel, AnUneditedBankComesBackAndReadsAsWritten) {
  const rolwriter::Bank table = examples::example_bank();
  const std::vector<uint8_t> bytes = rolwriter::write_bank(table);
  Bank bank = example();
  EXPECT_EQ(bank.bytes(), bytes);
  ASSERT_EQ(bank.instruments().size(), table.entries.size());
  for (size_t i = 0; i < table.entries.size(); ++i) {
    EXPECT_EQ(bank.instruments()[i].name, table.entries[i].name);
    EXPECT_EQ(bytes_of(bank.instruments()[i].record()),
              converted_record(bank, table.entries[i].name));
  }
}

TEST(BankModel, EveryFieldEditReachesItsRecordByte) {
  for (const InstrumentField& f : INSTRUMENT_FIELDS) {
    Bank bank = example();
    const int piano = bank.find("piano");
    ASSERT_GE(piano, 0);
    std::vector<uint8_t> want = converted_record(bank, "PIANO");
    const int largest = scoremodel::field_largest(f);
    const int value = want[f.byte] == largest ? 0 : largest;
    ASSERT_EQ(bank.set_field(piano, f.name, value), "") << f.name;
    want[f.byte] = static_cast<uint8_t>(value);
    EXPECT_EQ(converted_record(bank, "PIANO"), want) << f.name;
    EXPECT_NE(bank.set_field(piano, f.name, largest + 1), "") << f.name;
  }
}

TEST(BankModel, RenameAndCopyAreFoundByTheirNewNames) {
  Bank bank = example();
  const std::vector<uint8_t> flute = converted_record(bank, "FLUTE");
  ASSERT_EQ(bank.copy(bank.find("FLUTE"), "FLUTE2"), "");
  ASSERT_EQ(bank.set_field(bank.find("FLUTE2"), "car_level", 9), "");
  ASSERT_EQ(bank.rename(bank.find("PIANO"), "KEYS"), "");
  EXPECT_EQ(converted_record(bank, "FLUTE"), flute) << "the copy's edit leaves the original";
  std::vector<uint8_t> copy = flute;
  copy[19] = 9;
  EXPECT_EQ(converted_record(bank, "FLUTE2"), copy);
  EXPECT_TRUE(converted_record(bank, "PIANO").empty());
  EXPECT_FALSE(converted_record(bank, "KEYS").empty());

  // Saved and read again, the edited bank is the same bank.
  Bank again;
  std::string why;
  ASSERT_TRUE(again.read(bank.bytes().data(), bank.bytes().size(), &why)) << why;
  EXPECT_EQ(again.bytes(), bank.bytes());
  EXPECT_EQ(again.instruments().back().name, "FLUTE2");
}

TEST(BankModel, RefusesNamesInUseAndNamesNoBankHolds) {
  Bank bank = example();
  EXPECT_NE(bank.rename(0, "flute"), "");
  EXPECT_NE(bank.copy(0, "NINECHARS"), "");
  EXPECT_NE(bank.copy(0, ""), "");
  EXPECT_NE(bank.copy(0, "TWO WORD"), "");
  EXPECT_NE(bank.set_field(0, "no_field", 0), "");
  EXPECT_NE(bank.set_field(99, "feedback", 0), "");
  EXPECT_EQ(bank.bytes(), example().bytes()) << "refused edits change nothing";
}

// A name record out of use may point past the data area: it is listed,
// but has no fields to edit, and the bytes it would point at stay.
TEST(BankModel, AnUnusedNameWithoutDataTakesNoEdit) {
  rolwriter::Bank table = examples::example_bank();
  table.entries.push_back(rolwriter::BankEntry{"GHOST", {}, 0, uint16_t{999}});
  const std::vector<uint8_t> bytes = rolwriter::write_bank(table);
  Bank bank;
  std::string why;
  ASSERT_TRUE(bank.read(bytes.data(), bytes.size(), &why)) << why;
  EXPECT_EQ(bank.find("GHOST"), -1);
  const int ghost = static_cast<int>(bank.instruments().size()) - 1;
  EXPECT_NE(bank.set_field(ghost, "feedback", 1), "");
  EXPECT_EQ(bank.bytes(), bytes);
}

TEST(BankModel, RefusesABankWhoseRecordsLieOutsideIt) {
  std::vector<uint8_t> bytes = example().bytes();
  Bank bank;
  std::string why;
  EXPECT_FALSE(bank.read(bytes.data(), 12, &why));
  EXPECT_FALSE(bank.read(bytes.data(), bytes.size() - 1, &why)) << "the last data record is cut";
  EXPECT_NE(why, "");
}

}  // namespace
