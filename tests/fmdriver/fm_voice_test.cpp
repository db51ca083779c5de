// The voice layer: reset, rhythm mode, instruments, note on/off with the
// shadows, levels, and voices outside the mode's range.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tests/fmdriver/driver_fixture.h"
#include "tests/support/case_name.h"

namespace {

using VoiceTest = DriverTest;

// The bytes are copied straight over the struct, so the array must follow its field order, and the
// struct must not be larger than 28 bytes.
InstrumentRecord record_of(std::array<uint8_t, 28> bytes) {
  InstrumentRecord r;
  std::memcpy(&r, bytes.data(), sizeof r);
  return r;
}

// Every field different, so that a field in the wrong place shows.
InstrumentRecord distinct_record() {
  // The two 0xEE bytes, at indexes 13 and 27, are the reserved ones. Index 24, the 2 in the last
  // row, is the modulator's waveform although it follows the carrier's fields.
  return record_of({3, 5, 9,    7,  1,   2, 4,  0x2A, 1,    0, 1,     // modulator
                    2, 6, 0xEE, 11, 12,  0, 13, 14,   0x15, 0, 1, 1,  // carrier
                    0, 2, 3,    6,  0xEE});
}

// `count` is the number of all register writes of the reset, and `ending` the last of them in
// order.
struct ResetCase {
  const char* name;
  int16_t rhythm;
  size_t count;
  std::vector<RegValue> ending;
};

class ResetTest : public DriverTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTest, ClearsEveryRegisterThenSetsTheMode) {
  const ResetCase& c = GetParam();
  // Planted before the reset, so that a reset that cleared the key shadow would be noticed.
  fm_state.b0_shadow[2] = 0x31;
  fm_reset(c.rhythm);
  const std::vector<RegValue> w = writes();
  ASSERT_EQ(w.size(), c.count);
  // The clearing run starts at register 0x01, hence the index reg - 1.
  for (int reg = 0x01; reg <= 0xF5; ++reg) {
    EXPECT_EQ(w[reg - 1], RegValue(reg, 0));
  }
  EXPECT_EQ(std::vector<RegValue>(w.end() - c.ending.size(), w.end()), c.ending);
  EXPECT_EQ(fm_state.rhythm_on, c.rhythm ? 1 : 0);
  EXPECT_EQ(fm_state.bd_shadow, c.rhythm ? 0x20 : 0);
  EXPECT_EQ(fm_state.b0_shadow[2], 0x31) << "the reset leaves the key shadow alone";
}

// After the mode bit come fixed pitches for channels 7 and 8. Bit 0x20, the key, is clear in both
// 0xB7 and 0xB8, so setting the pitches starts no note there.
const std::vector<RegValue> RHYTHM_ENDING = {{0x01, 0x20}, {0xBD, 0x20}, {0xA7, 0x34},
                                             {0xB7, 0x07}, {0xA8, 0xB4}, {0xB8, 0x0E}};
// Registers 0x01 to 0xF5 are 245 writes; 0x01 and 0xBD make 247, and the four pitch writes of
// rhythm mode 251. The melodic ending starts with the last clearing write to show that the mode
// follows directly.
INSTANTIATE_TEST_SUITE_P(
    Modes, ResetTest,
    ::testing::Values(ResetCase{"Melodic", 0, 247, {{0xF5, 0}, {0x01, 0x20}, {0xBD, 0}}},
                      ResetCase{"Rhythm", 1, 251, RHYTHM_ENDING},
                      ResetCase{"NegativeIsRhythm", -2, 251, RHYTHM_ENDING}),
    test_support::CaseName());

// Pitch 0xEB1 splits into 0xB1 for 0xA0 and 0x0E for 0xB0, where the key bit 0x20 makes 0x2E. Note
// off takes the shadow without that bit, 0x0E, so the pitch stays in place while the sound is
// released.
TEST_F(VoiceTest, MelodicNoteOnSetsPitchAndKeyAndOffClearsOnlyTheKey) {
  fm_reset(0);
  chip.clear();
  fm_note_on(0, 0xEB1);
  EXPECT_EQ(fm_state.b0_shadow[0], 0x2E);
  fm_note_off(0);
  EXPECT_EQ(writes(), (std::vector<RegValue>{{0xA0, 0xB1}, {0xB0, 0x2E}, {0xB0, 0x0E}}));
}

// The key shadow still has its value from program load, since the reset does not touch it, and
// note off builds its write from there.
TEST_F(VoiceTest, NoteOffOfAVoiceNeverKeyedOnWritesZero) {
  fm_reset(0);
  chip.clear();
  fm_note_off(5);
  EXPECT_EQ(writes(), (std::vector<RegValue>{{0xB5, 0x00}}));
}

TEST_F(VoiceTest, InMelodicModeVoice6KeysOnItsOwnChannel) {
  fm_reset(0);
  chip.clear();
  fm_note_on(6, 0xEB1);
  EXPECT_EQ(writes(), (std::vector<RegValue>{{0xA6, 0xB1}, {0xB6, 0x2E}}));
}

// `on` lists the writes that one fm_note_on with pitch 0xEB1 must make in rhythm mode.
struct PercussionCase {
  const char* name;
  int16_t voice;
  std::vector<RegValue> on;
};

class PercussionTest : public DriverTest, public ::testing::WithParamInterface<PercussionCase> {};

// The key goes to register 0xBD, so 0xB6 and 0xB8 get 0x0E without the key bit, and the channel's
// key shadow must remain 0.
TEST_P(PercussionTest, NoteOnSetsOwnPitchOnlyForBassDrumAndTomTom) {
  const PercussionCase& c = GetParam();
  fm_reset(1);
  chip.clear();
  fm_note_on(c.voice, 0xEB1);
  EXPECT_EQ(writes(), c.on);
  EXPECT_EQ(fm_state.b0_shadow[6], 0);
  EXPECT_EQ(fm_state.b0_shadow[8], 0);
}

// Each 0xBD value is the mode bit 0x20 plus the voice's own bit, from 0x10 for voice 6 down to
// 0x01 for voice 10.
INSTANTIATE_TEST_SUITE_P(
    Voices, PercussionTest,
    ::testing::Values(PercussionCase{"BassDrum", 6, {{0xA6, 0xB1}, {0xB6, 0x0E}, {0xBD, 0x30}}},
                      PercussionCase{"SnareDrum", 7, {{0xBD, 0x28}}},
                      PercussionCase{"TomTom", 8, {{0xA8, 0xB1}, {0xB8, 0x0E}, {0xBD, 0x24}}},
                      PercussionCase{"Cymbal", 9, {{0xBD, 0x22}}},
                      PercussionCase{"HiHat", 10, {{0xBD, 0x21}}}),
    test_support::CaseName());

// Keys gather on top of 0x20 until 0x3F, then leave in the same order: 0x3F without 0x10 is 0x2F,
// and so on back to 0x20. Pitch writes are filtered out.
TEST_F(VoiceTest, PercussionKeysAccumulateAndClearInTheRhythmRegister) {
  fm_reset(1);
  chip.clear();
  for (int16_t v = 6; v <= 10; ++v) fm_note_on(v, 0);
  for (int16_t v = 6; v <= 10; ++v) fm_note_off(v);
  std::vector<int> bd;
  for (const RegValue& w : writes()) {
    if (w.first == 0xBD) bd.push_back(w.second);
  }
  EXPECT_EQ(bd, (std::vector<int>{0x30, 0x38, 0x3C, 0x3E, 0x3F, 0x2F, 0x27, 0x23, 0x21, 0x20}));
}

// Voices 7 and 9 bring the shadow to 0x2A; switching rhythm on again must put back plain 0x20, not
// merely add the mode bit.
TEST_F(VoiceTest, RhythmOnAgainEndsEveryPercussionKeyAndResetsThePitches) {
  fm_reset(1);
  fm_note_on(7, 0);
  fm_note_on(9, 0);
  chip.clear();
  fm_set_rhythm(1);
  EXPECT_EQ(writes(), (std::vector<RegValue>{
                          {0xBD, 0x20}, {0xA7, 0x34}, {0xB7, 0x07}, {0xA8, 0xB4}, {0xB8, 0x0E}}));
  EXPECT_EQ(fm_state.bd_shadow, 0x20);
}

TEST_F(VoiceTest, RhythmOffWritesOnlyTheRhythmRegister) {
  fm_reset(1);
  fm_note_on(10, 0);
  chip.clear();
  fm_set_rhythm(0);
  EXPECT_EQ(writes(), (std::vector<RegValue>{{0xBD, 0x00}}));
  EXPECT_EQ(fm_state.bd_shadow, 0);
  // Voice 7 must be back on the slot it has in melodic mode, or its next instrument would go to
  // the snare drum's operator.
  EXPECT_EQ(fm_state.voice_slot[7], 13);
  EXPECT_EQ(fm_state.voice_slot[8], 14);
}

// Modulator, carrier and channel are written in that order. Two fields share a byte by shifting:
// scaling 3 becomes 0xC0 beside level 0x2A, attack 9 and decay 2 become 0x92, and feedback 6
// becomes 0x0C, to which connection 0 adds 1.
TEST_F(VoiceTest, TwoOperatorInstrumentPacksBothOperatorsAndTheChannel) {
  fm_reset(0);
  chip.clear();
  const InstrumentRecord r = distinct_record();
  fm_set_instrument(4, &r);  // modulator offset 0x09, carrier 0x0C
  EXPECT_EQ(writes(), (std::vector<RegValue>{
                          {0x29, 0x80 + 0x20 + 0x10 + 5},  // am, eg type, ksr, multiple
                          {0x49, 0xC0 + 0x2A},
                          {0x69, 0x92},
                          {0x89, 0x74},
                          {0xE9, 2},
                          {0x2C, 0x40 + 0x10 + 6},  // vibrato, ksr, multiple
                          {0x4C, 0x80 + 0x15},
                          {0x6C, 0xBD},
                          {0x8C, 0xCE},
                          {0xEC, 3},
                          {0xC4, 0x0D},  // feedback 6, additive
                      }));
}

TEST_F(VoiceTest, ReservedBytesChangeNothing) {
  fm_reset(0);
  chip.clear();
  InstrumentRecord r = distinct_record();
  fm_set_instrument(0, &r);
  const std::vector<RegValue> with_reserved = writes();
  chip.clear();
  // Both bytes held 0xEE in the first pass, so equal writes show that neither is used.
  r.reserved_13 = 0;
  r.reserved_27 = 0;
  fm_set_instrument(0, &r);
  EXPECT_EQ(writes(), with_reserved);
}

// An am of 3 gives 3 * 0x80 = 0x180, and 0x1F makes it 0x19F, of which the register gets 0x9F.
// Masking each field first would give 0x8F.
TEST_F(VoiceTest, FieldsAreAddedWithoutMasking) {
  fm_reset(0);
  chip.clear();
  InstrumentRecord r{};
  r.mod_am = 3;
  r.mod_multiple = 0x1F;
  fm_set_instrument(0, &r);
  ASSERT_FALSE(writes().empty());
  EXPECT_EQ(writes()[0], RegValue(0x20, 0x9F));
}

struct ChannelCase {
  const char* name;
  uint8_t feedback;
  uint8_t connection;
  int c0;
};

class ChannelTest : public DriverTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelTest, FeedbackAndConnectionGoToTheChannelRegister) {
  fm_reset(0);
  chip.clear();
  InstrumentRecord r{};
  r.feedback = GetParam().feedback;
  r.connection = GetParam().connection;
  fm_set_instrument(2, &r);
  EXPECT_EQ(writes().back(), RegValue(0xC2, GetParam().c0));
}

// The connection bit is inverted: 0 sets bit 0, any other value tried here clears it. Feedback 5
// is 0x0A after its shift, so connection 0 gives 0x0B.
INSTANTIATE_TEST_SUITE_P(Settings, ChannelTest,
                         ::testing::Values(ChannelCase{"Feedback5Connection0", 5, 0, 0x0B},
                                           ChannelCase{"Feedback5Connection7", 5, 7, 0x0A},
                                           ChannelCase{"Connection1", 0, 1, 0x00},
                                           ChannelCase{"Connection255", 0, 255, 0x00},
                                           ChannelCase{"Connection0", 0, 0, 0x01}),
                         test_support::CaseName());

// Voice 9 has a single operator, so five writes are expected: no carrier registers and no channel
// register.
TEST_F(VoiceTest, OneOperatorRhythmVoiceTakesOnlyModulatorFields) {
  fm_reset(1);
  chip.clear();
  InstrumentRecord a = distinct_record();
  fm_set_instrument(9, &a);
  const std::vector<RegValue> first = writes();
  EXPECT_EQ(first, (std::vector<RegValue>{
                       {0x35, 0xB5}, {0x55, 0xEA}, {0x75, 0x92}, {0x95, 0x74}, {0xF5, 2}}));
  // Carrier fields, connection and feedback make no difference.
  for (int i = 11; i < 28; ++i) {
    // Byte 24 is spared because it is the modulator's waveform, which does reach register 0xF5.
    // The XOR changes every other byte from 11 up.
    if (i != 24) reinterpret_cast<uint8_t*>(&a)[i] ^= 0x5A;
  }
  chip.clear();
  fm_set_instrument(9, &a);
  EXPECT_EQ(writes(), first);
}

TEST_F(VoiceTest, BassDrumTakesBothOperators) {
  fm_reset(1);
  chip.clear();
  const InstrumentRecord r = distinct_record();
  fm_set_instrument(6, &r);
  // Five registers for each operator and one for the channel.
  ASSERT_EQ(writes().size(), 11u);
  EXPECT_EQ(writes()[0].first, 0x30);
  EXPECT_EQ(writes()[5].first, 0x33);
  EXPECT_EQ(writes().back().first, 0xC6);
}

// Slot 13 is operator offset 0x11. The register list shows the modulator there, the carrier at
// 0x14, and the channel register that a one-operator voice leaves out.
TEST_F(VoiceTest, MelodicResetAfterRhythmMakesVoice7TwoOperatorAgain) {
  fm_reset(1);
  fm_reset(0);
  EXPECT_EQ(fm_state.voice_slot[7], 13);
  chip.clear();
  const InstrumentRecord r = distinct_record();
  fm_set_instrument(7, &r);
  std::vector<int> regs;
  for (const RegValue& w : writes()) regs.push_back(w.first);
  EXPECT_EQ(regs,
            (std::vector<int>{0x31, 0x51, 0x71, 0x91, 0xF1, 0x34, 0x54, 0x74, 0x94, 0xF4, 0xC7}));
}

struct LevelCase {
  const char* name;
  int16_t rhythm;
  int16_t voice;
  int reg;
};

class LevelTest : public DriverTest, public ::testing::WithParamInterface<LevelCase> {};

// The level 0x1C3 loses its high byte only. The whole register becomes 0xC3, its top two bits
// included, so the caller has to supply the scaling bits along with the level.
TEST_P(LevelTest, ReplacesTheFirstOperatorsLevelByte) {
  fm_reset(GetParam().rhythm);
  chip.clear();
  fm_set_level(GetParam().voice, 0x1C3);
  EXPECT_EQ(writes(), (std::vector<RegValue>{{GetParam().reg, 0xC3}}));
}

// Voice 7 moves from 0x51 to 0x54 with rhythm mode, and the hi-hat takes over 0x51.
INSTANTIATE_TEST_SUITE_P(Voices, LevelTest,
                         ::testing::Values(LevelCase{"MelodicVoice7", 0, 7, 0x51},
                                           LevelCase{"RhythmSnareDrum", 1, 7, 0x54},
                                           LevelCase{"RhythmHiHat", 1, 10, 0x51},
                                           LevelCase{"MelodicVoice0", 0, 0, 0x40},
                                           LevelCase{"RhythmBassDrum", 1, 6, 0x50},
                                           LevelCase{"MelodicVoice8", 0, 8, 0x52}),
                         test_support::CaseName());

struct BadVoiceCase {
  const char* name;
  int16_t rhythm;
  int16_t voice;
};

class BadVoiceTest : public DriverTest, public ::testing::WithParamInterface<BadVoiceCase> {};

TEST_P(BadVoiceTest, WritesNothingAndChangesNothing) {
  fm_reset(GetParam().rhythm);
  // Notes on valid voices leave non-zero values in the shadows, so that a stray clear by a bad
  // voice number would show in the comparison.
  fm_note_on(1, 0x1234);
  if (GetParam().rhythm) fm_note_on(7, 0);
  chip.clear();
  const FmState before = fm_state;

  const int16_t v = GetParam().voice;
  const InstrumentRecord r = distinct_record();
  fm_set_instrument(v, &r);
  fm_note_on(v, 0x1F00);
  fm_note_off(v);
  fm_set_level(v, 0);

  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(fm_state == before);
}

// Melodic mode accepts voices 0 to 8 and rhythm mode 0 to 10. The cases take the first number
// beyond each end and the extremes of int16_t; 9 and 10 are bad in melodic mode only.
INSTANTIATE_TEST_SUITE_P(
    Voices, BadVoiceTest,
    ::testing::Values(BadVoiceCase{"Melodic9", 0, 9}, BadVoiceCase{"Melodic10", 0, 10},
                      BadVoiceCase{"MelodicMinus1", 0, -1}, BadVoiceCase{"Rhythm11", 1, 11},
                      BadVoiceCase{"RhythmMinus1", 1, -1}, BadVoiceCase{"Rhythm32767", 1, 32767},
                      BadVoiceCase{"MelodicMinus32768", 0, -32768}),
    test_support::CaseName());

}  // namespace
