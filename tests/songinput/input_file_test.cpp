// What kind of input a file is taken for, and how much of it is read: a
// VGM file by its start whatever its name, a score or a bank by its name
// and a structure that holds, anything else a song.
#include "songinput/input_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/rolwriter/rolwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using songinput::InputKind;

// Builds small score and bank files in memory, writes each to a temporary folder under a chosen
// name, and checks what read_any_input makes of it. The table pairs a file name and its bytes with
// the kind expected, so the same bytes under another name, or damaged bytes under the same name,
// show which of the two decides. A separate test then checks the size limits, one byte either side
// of the edge.
Bytes score() {
  rolwriter::Score s;
  s.voices[0].notes = {{60, 4}, {62, 4}};
  s.voices[0].instruments = {{0, "piano"}};
  return rolwriter::write_score(s);
}

Bytes bank() {
  rolwriter::Bank b;
  b.entries.resize(2);
  b.entries[0].name = "piano";
  b.entries[1].name = "organ";
  return rolwriter::write_bank(b);
}

// A larger n would pad with zeros instead of cutting, so n has to stay below the length of the
// file.
Bytes first(Bytes bytes, size_t n) {
  bytes.resize(n);
  return bytes;
}

// Patches a copy in place with no bounds check: at plus the number of bytes put must stay within
// the file.
Bytes with(Bytes bytes, size_t at, std::initializer_list<uint8_t> put) {
  for (uint8_t b : put) bytes[at++] = b;
  return bytes;
}

struct KindCase {
  const char* name;
  const char* file;
  Bytes bytes;
  InputKind kind;
};

// Each damaged bank breaks one field of a bank that otherwise passes. Bytes 8 and 9 set to 0xFF
// make a count of -1 in signed 16 bits, and 0x7F at 19 is the top byte of a little-endian offset,
// far past the end.
const KindCase kind_cases[] = {
    {"ScoreByNameAndStructure", "tune.rol", score(), InputKind::score},
    {"ScoreNamedInCapitals", "TUNE.ROL", score(), InputKind::score},
    {"ScoreCutShortIsASong", "tune.rol", first(score(), 250), InputKind::song},
    {"ScoreNamedAsASongIsASong", "tune.scr", score(), InputKind::song},
    {"BankByNameAndHeader", "inst.bnk", bank(), InputKind::bank},
    {"BankNameListPastItsEndIsASong", "inst.bnk", with(bank(), 12, {0xFF, 0xFF}), InputKind::song},
    {"BankDataPastItsEndIsASong", "inst.bnk", with(bank(), 19, {0x7F}), InputKind::song},
    {"BankNegativeCountIsASong", "inst.bnk", with(bank(), 8, {0xFF, 0xFF}), InputKind::song},
    {"HeaderAloneIsASong", "inst.bnk", first(bank(), 12), InputKind::song},
    {"VgmNamedAsAScore", "tune.rol", {'V', 'g', 'm', ' ', 0, 0, 0, 0}, InputKind::vgm},
    {"GzipNamedAsABank", "inst.bnk", {0x1F, 0x8B, 8, 0}, InputKind::vgm},
    {"AnythingElseIsASong", "notes.txt", {1, 0, 0}, InputKind::song},
};

class InputKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(InputKindTest, IsToldByStartNameAndStructure) {
  const KindCase& c = GetParam();
  const test_support::TempDir dir;
  test_support::write_bytes(dir.file(c.file), c.bytes);
  const songinput::InputFile f = songinput::read_any_input(dir.file(c.file));
  ASSERT_TRUE(f.readable) << f.error;
  EXPECT_EQ(int(f.kind), int(c.kind));
  EXPECT_EQ(f.size, c.bytes.size());
  if (c.kind == InputKind::score || c.kind == InputKind::bank) {
    EXPECT_EQ(f.bytes, c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputKindTest, testing::ValuesIn(kind_cases),
                         test_support::CaseName());

// Each kind has its bound: a file past it is too long and is not read.
TEST(InputBound, EachKindHasItsOwn) {
  const test_support::TempDir dir;
  const struct {
    const char* file;
    Bytes start;
    size_t bound;
  } cases[] = {
      {"song.scr", {0, 0}, 65536},
      {"tune.vgm", {'V', 'g', 'm', ' '}, size_t{64} << 20},
  };
  for (const auto& c : cases) {
    // For song.scr that is 65536, still read whole, and 65537, reported as too long with no bytes
    // kept.
    for (size_t size : {c.bound, c.bound + 1}) {
      Bytes bytes(size, 0);
      std::copy(c.start.begin(), c.start.end(), bytes.begin());
      test_support::write_bytes(dir.file(c.file), bytes);
      const songinput::InputFile f = songinput::read_any_input(dir.file(c.file));
      EXPECT_EQ(f.too_long, size > c.bound) << c.file << " of " << size;
      EXPECT_EQ(f.bytes.size(), size > c.bound ? 0 : size) << c.file;
    }
  }
}

}  // namespace
