// The instrument table: gathering the distinct names, the bank lookup and
// the records it writes.
#include <gtest/gtest.h>

#include <cstdio>

#include "converter/converter_core.h"
#include "tests/converter/fixtures.h"
#include "tests/support/case_name.h"

namespace {

using rolwriter::Bank;
using rolwriter::Score;

// Checks how instrument names become table records, by converting small scores against banks made
// for each case and comparing the messages, the table and sometimes the whole song. Names are
// first gathered over all voices, then the count is written, and then each name is looked up and
// its record written before the next. The failure tests rely on this order: what the song holds
// after an error shows how far the conversion came.
memory_conversion convert(const Score& score, const Bank& bank) {
  memory_files files;
  files.score = bytes_of(score);
  files.bank = rolwriter::write_bank(bank);
  return convert_in_memory(files);
}

Bytes record_bytes(int k) {
  auto r = test_record(k);
  return Bytes(r.begin(), r.end());
}

Bytes table_of(const memory_conversion& c) {
  // Takes 28 bytes per counted record after the 2 header bytes, so it suits only songs whose table
  // was completed.
  return Bytes(c.song.begin() + 2, c.song.begin() + 2 + 28 * c.song.at(1));
}

// Puts every change at tick 0 and adds no notes. A voice may be listed more than once; its names
// keep the order given.
Score using_names(std::initializer_list<std::pair<int, const char*>> voice_names) {
  Score s;
  for (auto [voice, name] : voice_names) s.voices[voice].instruments.push_back({0, name});
  return s;
}

TEST(BankLookup, DataRecordBytesGoToTheirFieldsAndUnusedBytesDoNot) {
  Bank bank = test_bank();
  memory_conversion plain = convert(using_names({{0, "ORGAN"}}), bank);
  EXPECT_EQ(table_of(plain), record_bytes(3));
  // These are the four bank bytes that test_record never draws on. Flipping all their bits must
  // leave the whole song the same, not just the table.
  for (int unused : {0, 1, 17, 27}) bank.entries[3].data[unused] ^= 0xFF;
  EXPECT_EQ(convert(using_names({{0, "ORGAN"}}), bank).song, plain.song);
}

TEST(NameTable, OrderIsFirstMeetingOverVoicesAndEachNameIsLookedUpOnce) {
  // Voice 0 is gathered before voice 1, so FLUTE, BASS and PIANO get indexes 0, 1 and 2, and the
  // later FLUTE and BASS add nothing. The bank is opened once per distinct name, 3 times here.
  Score s = using_names({{0, "FLUTE"}, {0, "BASS"}, {1, "PIANO"}, {1, "FLUTE"}, {4, "BASS"}});
  memory_conversion c = convert(s, test_bank());
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.printed,
            "Searching for FLUTE...\nSearching for BASS...\nSearching for PIANO...\nOkey dokey.\n");
  EXPECT_EQ(c.bank_opens, 3);
  EXPECT_EQ(table_of(c), concat({record_bytes(1), record_bytes(2), record_bytes(0)}));
}

TEST(NameTable, NamesDifferingInCaseShareTheEntrySpelledAsFirstMet) {
  Score s;
  s.voices[0].notes = {{60, 4}};
  s.voices[0].instruments = {{0, "pIaNo"}, {2, "FLUTE"}};
  s.voices[1].notes = {{61, 4}};
  // Both voices end up with the same indexes: PIANO at tick 1 refers to record 0, as pIaNo did,
  // and flute at tick 3 to record 1.
  s.voices[1].instruments = {{1, "PIANO"}, {3, "flute"}};
  memory_conversion c = convert(s, test_bank());
  EXPECT_EQ(c.printed, "Searching for pIaNo...\nSearching for FLUTE...\nOkey dokey.\n");
  EXPECT_EQ(c.song, concat({{0x00, 0x02},
                            record_bytes(0),
                            record_bytes(1),
                            {0x02, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x04, 0x00, 0x00, 0x01, 0x3D,
                             0x04, 0x00, 0x03, 0x01, 0x00, 0x02, 0x01, 0x00, 0x03, 0x01, 0x00,
                             0x02, 0x00, 0x01, 0x03, 0x01, 0x00, 0x02, 0x01, 0x01, 0x04}}));
}

// Bank name matching: which of a bank's name records a lookup takes.
struct MatchCase {
  const char* name;
  const char* wanted;  // the score's name
  // Only the name records; each one's data_index points into the four data records of test_bank(),
  // whatever the length of this list.
  std::vector<rolwriter::BankEntry> entries;
  // Overrides the count in the bank so that it can disagree with the list, or be zero or negative;
  // nullopt leaves it to the writer.
  std::optional<int16_t> name_count;
  int record;  // test_record() expected, -1: not found
};

rolwriter::BankEntry entry(const char* name, int data_index, uint8_t in_use = 1) {
  rolwriter::BankEntry e;
  e.name = name;
  e.in_use = in_use;
  e.data_index = static_cast<uint16_t>(data_index);
  return e;
}

// The cases cover case folding, length, the in-use flag, the count and the cut to 8 characters.
// OtherBytesCompareExactly uses characters that differ by 0x20, as upper and lower case letters
// do, so folding by that bit alone would wrongly match them.
class BankMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(BankMatch, TakesTheRightRecord) {
  const MatchCase& t = GetParam();
  // Data records 0-3 are those of test_bank(); the name list is the case's.
  Bank bank = test_bank();
  // The copy has to come before the entries are replaced, or the data records would be lost.
  std::vector<rolwriter::BankEntry> data = bank.entries;
  bank.entries = t.entries;
  bank.name_count = t.name_count;
  Bytes bytes = rolwriter::write_bank(bank);
  // Put the test bank's data records at the data area, whatever the
  // number of name records.
  uint32_t data_area =
      rolwriter::BANK_NAME_LIST + BANK_NAME_RECORD_SIZE * uint32_t(t.entries.size());
  // Drops whatever data records the writer made for the case's own entries, so that the four
  // appended next start exactly at the data area.
  bytes.resize(data_area);
  for (const auto& d : data) bytes.insert(bytes.end(), d.data.begin(), d.data.end());

  memory_files files;
  files.score = bytes_of(using_names({{0, t.wanted}}));
  files.bank = bytes;
  memory_conversion c = convert_in_memory(files);
  // A name with no terminator in its field is cut to 8 characters, and the messages show it cut:
  // ABCDEFGHI is searched for as ABCDEFGH.
  std::string searching = "Searching for " + std::string(t.wanted).substr(0, 8) + "...\n";
  if (t.record < 0) {
    EXPECT_EQ(c.status, 255);
    EXPECT_EQ(c.printed, searching + "Instrument: " + std::string(t.wanted).substr(0, 8) +
                             " not found in bank file.\n");
    // The count is already written when the lookup fails, so the song stops at a count of 1 with
    // no record.
    EXPECT_EQ(c.song, (Bytes{0x00, 0x01}));
  } else {
    EXPECT_EQ(c.status, 0) << c.printed;
    EXPECT_EQ(c.printed, searching + "Okey dokey.\n");
    EXPECT_EQ(table_of(c), record_bytes(t.record));
  }
}

// clang-format off
const MatchCase match_cases[] = {
    {"CaseIsFoldedForLettersOnly", "bass", {entry("PIANO", 0), entry("BASS", 2)}, {}, 2},
    {"OtherBytesCompareExactly", "`x{", {entry("@X[", 1)}, {}, -1},
    {"LongerBankNameDoesNotMatch", "PIANO", {entry("PIANO1", 1), entry("PIANO", 3)}, {}, 3},
    {"FirstInUseMatchWins", "FLUTE", {entry("FLUTE", 1), entry("FLUTE", 2)}, {}, 1},
    {"RecordNotInUseIsSkipped", "FLUTE", {entry("FLUTE", 0, 0), entry("FLUTE", 2)}, {}, 2},
    {"OnlyRecordNotInUseIsNotFound", "FLUTE", {entry("FLUTE", 0, 0)}, {}, -1},
    {"RecordsBeyondTheCountAreNotSearched", "ORGAN", {entry("PIANO", 0), entry("BASS", 2), entry("ORGAN", 3)}, 2, -1},
    {"ZeroCountSearchesNothing", "PIANO", {entry("PIANO", 0)}, 0, -1},
    {"NegativeCountSearchesNothing", "PIANO", {entry("PIANO", 0)}, -3, -1},
    {"UnterminatedScoreNameIsCutTo8", "ABCDEFGHI", {entry("abcdefgh", 1)}, {}, 1},
    {"UnterminatedBankNameIsCutTo8", "ABCDEFGH", {entry("abcdefghz", 2)}, {}, 2},
    {"CutNameDoesNotMatchA7CharacterName", "ABCDEFGHI", {entry("ABCDEFG", 1)}, {}, -1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, BankMatch, testing::ValuesIn(match_cases),
                         test_support::CaseName());

TEST(NameTable, UnterminatedNamesSharingTheirFirst8BytesShareOneEntry) {
  Score s;
  s.voices[0].notes = {{60, 2}};
  // The names differ only in the ninth character, which is cut off, so both changes refer to index
  // 0 and the bank is searched once.
  s.voices[0].instruments = {{0, "ABCDEFGHI"}, {1, "ABCDEFGHJ"}};
  Bank bank = test_bank();
  bank.entries[1].name = "ABCDEFGH";
  memory_conversion c = convert(s, bank);
  EXPECT_EQ(c.printed, "Searching for ABCDEFGH...\nOkey dokey.\n");
  EXPECT_EQ(c.song, concat({{0x00, 0x01},
                            record_bytes(1),
                            {0x02, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x02, 0x00, 0x03, 0x01, 0x00, 0x02,
                             0x00, 0x00, 0x04}}));
}

TEST(NameTable, MissingNameStopsAfterTheRecordsBeforeIt) {
  memory_conversion c =
      convert(using_names({{0, "BASS"}, {1, "VIOLIN"}, {2, "PIANO"}}), test_bank());
  EXPECT_EQ(c.status, 255);
  EXPECT_EQ(c.printed,
            "Searching for BASS...\nSearching for VIOLIN...\nInstrument: VIOLIN not found in bank "
            "file.\n");
  // The count says 3 because all names were gathered first, but only BASS got its record; PIANO is
  // not even searched for.
  EXPECT_EQ(c.song, concat({{0x00, 0x03}, record_bytes(2)}));
}

TEST(NameTable, MissingBankMattersOnlyWhenAnInstrumentIsUsed) {
  memory_files files;
  files.score = bytes_of(worked_example_score());
  // No bank is given at all. The search message still appears, since it is printed before the bank
  // is opened.
  memory_conversion with = convert_in_memory(files);
  EXPECT_EQ(with.status, 255);
  EXPECT_EQ(with.printed, "Searching for PIANO...\nCan't find bank file.\n");
  EXPECT_EQ(with.song, (Bytes{0x00, 0x01}));

  Score no_instruments = worked_example_score();
  // With no names left there is nothing to look up, so the missing bank goes unnoticed and the
  // notes follow the empty table directly.
  no_instruments.voices[0].instruments.clear();
  files.score = bytes_of(no_instruments);
  memory_conversion without = convert_in_memory(files);
  EXPECT_EQ(without.status, 0);
  EXPECT_EQ(without.printed, "Okey dokey.\n");
  EXPECT_EQ(without.song,
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x3C, 0x04, 0x00, 0x03, 0x02, 0x00, 0x00, 0x01,
                   0x43, 0x06, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x3E, 0x04, 0x00, 0x04}));
}

// A score with n distinct names spread over the voices, and a bank of them.
memory_conversion convert_distinct_names(int n) {
  Score s;
  Bank bank;
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "INS%03d", i);
    // Spreads the names over all 11 voices, so reaching the limit depends on gathering from every
    // voice, including those that melodic mode does not walk.
    s.voices[i % 11].instruments.push_back({0, name});
    rolwriter::BankEntry e;
    e.name = name;
    e.data.fill(static_cast<uint8_t>(i));
    bank.entries.push_back(e);
  }
  return convert(s, bank);
}

TEST(NameTable, HoldsUpTo255NamesAndRefusesThe256th) {
  memory_conversion full = convert_distinct_names(255);
  EXPECT_EQ(full.status, 0);
  ASSERT_GE(full.song.size(), 2u);
  EXPECT_EQ(full.song[1], 255);
  // Each walked voice writes the first of its tick-0 changes only.
  EXPECT_EQ(full.song.size(), 2u + 28 * 255 + 3 * 9 + 1);

  memory_conversion over = convert_distinct_names(256);
  EXPECT_EQ(over.status, 255);
  EXPECT_EQ(over.printed, "Too many instruments in .rol file.\n");
  // The flag is written before the names are gathered and the count after, so the refusal leaves
  // one byte and the bank is never opened.
  EXPECT_EQ(over.song, (Bytes{0x00}));
  EXPECT_EQ(over.bank_opens, 0);
}

}  // namespace
