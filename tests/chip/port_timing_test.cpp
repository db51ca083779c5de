// The chip on the host's port bus: a write at bus time `now` changes the
// output from the first sample due at or after `now`; the output queue
// hands the samples over in order; the register file and log follow the
// writes.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/host/opl2_port.h"
#include "tests/chip/chip_harness.h"

namespace {

using namespace chip_test;

constexpr uint64_t SAMPLE = host::OPL_SAMPLE_CYCLES;

void poke(host::Opl2Port& port, uint8_t reg, uint8_t value, uint64_t at = 0) {
  port.write(0x388, reg, at);
  port.write(0x389, value, at);
}

// Channel 0 programmed to sound, before any time has passed, and keyed
// on; the same on a bare chip, for comparison.
void programmed(host::Opl2Port& port) {
  const uint8_t regs[][2] = {{0x01, 0x20}, {0x20, 0x21}, {0x40, 0x3F}, {0x60, 0x00},
                             {0x80, 0x0F}, {0x23, 0x21}, {0x43, 0x00}, {0x63, 0xF0},
                             {0x83, 0x0F}, {0xC0, 0x00}, {0xA0, 0x44}};
  for (const auto& r : regs) poke(port, r[0], r[1]);
}
void sounding(host::Opl2Port& port) {
  programmed(port);
  poke(port, 0xB0, 0x32);
}
void sounding(chip::Chip& chip) {
  enable_waves(chip);
  program_channel(chip, 0, silent_operator(), steady_operator());
  key_on(chip, 0, 0x244, 4);
}

std::vector<int16_t> drain(host::Opl2Port& chip) {
  std::vector<int16_t> out(chip.queued());
  EXPECT_EQ(chip.take(out.data(), out.size()), out.size());
  return out;
}

struct WriteCase {
  const char* what;
  uint8_t reg, value;
  uint64_t at;           // bus time of the data write
  size_t first_changed;  // first sample that differs
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.what; }

class WriteTime : public ::testing::TestWithParam<WriteCase> {};

INSTANTIATE_TEST_SUITE_P(
    ExactSample, WriteTime,
    ::testing::Values(WriteCase{"level just after a sample", 0x43, 0x10, 100 * SAMPLE + 1, 101},
                      WriteCase{"level on a sample", 0x43, 0x10, 100 * SAMPLE, 100},
                      WriteCase{"level just before a sample", 0x43, 0x10, 100 * SAMPLE - 1, 100},
                      // A key-off is acted on in the update of the sample
                      // it lands on, where the old stage takes its last
                      // step; the release's first step shows one later.
                      WriteCase{"key off", 0xB0, 0x12, 257 * SAMPLE + 5, 260},
                      // The F-number sets the step from the sample it lands
                      // on to the next, so the phase shows it one later.
                      WriteCase{"F-number", 0xA0, 0x80, 333 * SAMPLE + 200, 335},
                      // Sample 601 is in the second quarter of the sine,
                      // where waveform 3 is silent.
                      WriteCase{"waveform", 0xE3, 0x03, 600 * SAMPLE + 100, 601}),
    [](const auto& info) { return case_name(info.param.what); });

TEST_P(WriteTime, TakesEffectAtTheSample) {
  const WriteCase& c = GetParam();
  host::Opl2Port reference, chip;
  sounding(reference);
  sounding(chip);
  chip.write(0x388, c.reg, c.at - host::PORT_ACCESS_CYCLES);
  chip.write(0x389, c.value, c.at);
  const uint64_t end = 1024 * SAMPLE;
  chip.run_until(end);
  reference.run_until(end);
  const auto got = drain(chip);
  const auto want = drain(reference);
  ASSERT_EQ(got.size(), 1024u);
  ASSERT_EQ(want.size(), 1024u);
  size_t first = 0;
  while (first < got.size() && got[first] == want[first]) ++first;
  EXPECT_EQ(first, c.first_changed) << c.what;
}

TEST(WriteTime, KeyOnThroughThePortsStartsAtTheSample) {
  host::Opl2Port chip;
  programmed(chip);
  chip.write(0x388, 0xB0, 10 * SAMPLE - 20);
  chip.write(0x389, 0x32, 10 * SAMPLE + 1);
  chip.run_until(20 * SAMPLE);
  const auto out = drain(chip);
  ASSERT_EQ(out.size(), 20u);
  // The write lands on sample 11, whose update acts on the key-on; the
  // sound starts with sample 12, one phase step into the sine.
  for (size_t i = 0; i <= 11; ++i) EXPECT_EQ(out[i], 0) << i;
  EXPECT_GT(out[12], 0);
  EXPECT_GT(out[19], out[12]);
}

TEST(Ports, DecodesAddressAndDataPortsOnly) {
  host::Opl2Port chip;
  EXPECT_TRUE(chip.claims(0x388));
  EXPECT_TRUE(chip.claims(0x389));
  EXPECT_FALSE(chip.claims(0x387));
  EXPECT_FALSE(chip.claims(0x38A));
  EXPECT_FALSE(chip.claims(0x220));
  // The latch keeps its address: two data writes land in one register.
  chip.write(0x388, 0x40, 0);
  chip.write(0x389, 0x11, 14);
  chip.write(0x389, 0x22, 28);
  EXPECT_EQ(chip.chip().register_value(0x40), 0x22);
  EXPECT_EQ(chip.registers()[0x40], 0x22);
  EXPECT_EQ(chip.read(0x389, 42), 0xFF);
  EXPECT_EQ(chip.read(0x388, 56), 0x06);
}

TEST(Ports, WithoutSoundKeepsRegistersAndLogOnly) {
  host::Opl2Port chip(false);
  chip.keep_register_writes(true);
  poke(chip, 0xB0, 0x32, 5 * SAMPLE + 3);
  poke(chip, 0x40, 0x11, 9 * SAMPLE);
  EXPECT_EQ(chip.registers()[0xB0], 0x32);
  EXPECT_EQ(chip.chip().register_value(0xB0), 0);
  EXPECT_EQ(chip.read(0x388, 10 * SAMPLE), 0xFF);
  chip.run_until(20 * SAMPLE);
  EXPECT_EQ(chip.queued(), 0u);
  ASSERT_EQ(chip.register_writes().size(), 2u);
  EXPECT_EQ(chip.register_writes()[0].time, 5 * SAMPLE + 3);
  EXPECT_EQ(chip.register_writes()[1].reg, 0x40);
  EXPECT_EQ(chip.register_writes()[1].value, 0x11);
  chip.clear_register_writes();
  EXPECT_TRUE(chip.register_writes().empty());
}

TEST(Ports, LogsWritesOnlyWhenAsked) {
  host::Opl2Port chip;
  poke(chip, 0x20, 0x01);
  EXPECT_TRUE(chip.register_writes().empty());
  chip.keep_register_writes(true);
  poke(chip, 0x20, 0x02, 3 * SAMPLE);
  ASSERT_EQ(chip.register_writes().size(), 1u);
  EXPECT_EQ(chip.register_writes()[0].time, 3 * SAMPLE);
  EXPECT_EQ(chip.queued(), 3u);
}

TEST(Queue, TakesInOrderAndDropsTheOldestWhenFull) {
  chip::Chip free_running;
  host::Opl2Port queued(true, 100);
  sounding(free_running);
  sounding(queued);
  const auto want = render(free_running, 150);
  queued.run_until(40 * SAMPLE);
  std::vector<int16_t> got(30);
  ASSERT_EQ(queued.take(got.data(), 30), 30u);  // partial take
  EXPECT_EQ(std::vector<int16_t>(want.begin(), want.begin() + 30), got);
  EXPECT_EQ(queued.queued(), 10u);
  // 10 + 110 more samples into room for 100: the 20 oldest go, and the
  // queue holds samples 50-149.
  queued.run_until(150 * SAMPLE);
  EXPECT_EQ(queued.dropped(), 20u);
  got.assign(200, 0);
  ASSERT_EQ(queued.take(got.data(), 200), 100u);
  EXPECT_EQ(std::vector<int16_t>(want.begin() + 50, want.end()),
            std::vector<int16_t>(got.begin(), got.begin() + 100));
  EXPECT_EQ(queued.take(got.data(), 200), 0u);
}

TEST(Queue, SetTimeJoinsALateBusWithoutBacklog) {
  host::Opl2Port chip;
  chip.set_time(1'000'000'000);
  chip.write(0x388, 0x20, 1'000'000'000 + 3 * SAMPLE);
  EXPECT_EQ(chip.queued(), 3u);
  EXPECT_EQ(chip.next_sample_time(), 1'000'000'000 + 3 * SAMPLE);
  EXPECT_EQ(chip.rendered(), 3u);
}

TEST(Reset, SilencesAndClearsRegisters) {
  host::Opl2Port chip;
  sounding(chip);
  poke(chip, 0x02, 0xFF);
  poke(chip, 0x04, 0x01);
  chip.run_until(100 * SAMPLE);
  chip.reset();
  EXPECT_EQ(chip.queued(), 0u);
  EXPECT_EQ(chip.registers()[0xB0], 0);
  EXPECT_EQ(chip.chip().register_value(0xB0), 0);
  EXPECT_EQ(chip.chip().register_value(0x01), 0);
  EXPECT_EQ(chip.read(0x388, 100 * SAMPLE) & 0xE0, 0);
  chip.run_until(1100 * SAMPLE);
  std::vector<int16_t> out(1000);
  ASSERT_EQ(chip.take(out.data(), out.size()), 1000u);
  EXPECT_EQ(rms(out, 0, out.size()), 0.0);
}

}  // namespace
