// The status byte and the two timers, reached through the ports with the
// bus's time: detection, masks, flag reset, both timers' step lengths.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/host/opl2_port.h"
#include "tests/chip/chip_harness.h"

namespace {

// Master cycles per microsecond (14.318 MHz crystal).
constexpr double CYCLES_PER_US = host::MASTER_HZ / 1e6;
// One step of timer 1 (4 samples) and of timer 2 (16 samples), in us.
constexpr double T1 = 4 * host::OPL_SAMPLE_CYCLES / CYCLES_PER_US;
constexpr double T2 = 16 * host::OPL_SAMPLE_CYCLES / CYCLES_PER_US;

// Drives a chip through its ports with a clock of its own.
struct Bus {
  host::Opl2Port chip;
  uint64_t now = 12345;  // not aligned to a sample

  void write(uint8_t reg, uint8_t value) {
    chip.write(0x388, reg, now);
    now += host::PORT_ACCESS_CYCLES;
    chip.write(0x389, value, now);
    now += host::PORT_ACCESS_CYCLES;
  }
  uint8_t status() {
    const uint8_t s = chip.read(0x388, now);
    now += host::PORT_ACCESS_CYCLES;
    return s;
  }
  void wait_us(double us) { now += static_cast<uint64_t>(us * CYCLES_PER_US); }
};

TEST(Status, DetectionSequenceSeesTimerOneRunOut) {
  Bus bus;
  bus.write(0x04, 0x60);
  bus.write(0x04, 0x80);
  const uint8_t first = bus.status();
  bus.write(0x02, 0xFF);
  bus.write(0x04, 0x21);
  bus.wait_us(400);
  const uint8_t second = bus.status();
  EXPECT_EQ(first & 0xE0, 0x00);
  EXPECT_EQ(second & 0xE0, 0xC0);
  // Stopping and resetting leaves the flags clear.
  bus.write(0x04, 0x60);
  bus.write(0x04, 0x80);
  EXPECT_EQ(bus.status() & 0xE0, 0x00);
  EXPECT_EQ(bus.chip.chip().register_value(0x02), 0xFF);
}

struct TimerCase {
  const char* what;
  uint8_t preset_reg, preset, control;
  double not_yet_us, by_us;  // flag clear at the first time, set by the second
  uint8_t flags;             // top three status bits once run out
};

std::ostream& operator<<(std::ostream& os, const TimerCase& c) { return os << c.what; }

class TimerRun : public ::testing::TestWithParam<TimerCase> {};

// Timer 1 counts in steps of 4 samples (80.5 us), timer 2 of 16 (321.8 us);
// the first step comes up to one step after the start.
INSTANTIATE_TEST_SUITE_P(
    Steps, TimerRun,
    ::testing::Values(TimerCase{"t1 one step", 0x02, 0xFF, 0x21, 0, T1 + 1, 0xC0},
                      TimerCase{"t1 256 steps", 0x02, 0x00, 0x21, 255 * T1 - 1, 256 * T1 + 1, 0xC0},
                      TimerCase{"t1 16 steps", 0x02, 0xF0, 0x01, 15 * T1 - 1, 16 * T1 + 1, 0xC0},
                      TimerCase{"t2 one step", 0x03, 0xFF, 0x42, 0, T2 + 1, 0xA0},
                      TimerCase{"t2 16 steps", 0x03, 0xF0, 0x42, 15 * T2 - 1, 16 * T2 + 1, 0xA0},
                      TimerCase{"t2 256 steps", 0x03, 0x00, 0x02, 255 * T2 - 1, 256 * T2 + 1, 0xA0},
                      // A masked timer runs out without a flag.
                      TimerCase{"t1 masked", 0x02, 0xFF, 0x41, 0, 1000, 0x00},
                      TimerCase{"t2 masked", 0x03, 0xFF, 0x22, 0, 1000, 0x00},
                      // A preset alone starts nothing.
                      TimerCase{"t1 not started", 0x02, 0xFF, 0x00, 0, 1000, 0x00}),
    [](const auto& info) { return chip_test::case_name(info.param.what); });

TEST_P(TimerRun, FlagAfterItsSteps) {
  const TimerCase& c = GetParam();
  Bus bus;
  bus.write(c.preset_reg, c.preset);
  bus.write(0x04, c.control);
  const uint64_t start = bus.now;
  bus.now = start + static_cast<uint64_t>(c.not_yet_us * CYCLES_PER_US);
  EXPECT_EQ(bus.status() & 0xE0, 0x00) << c.what;
  bus.now = start + static_cast<uint64_t>(c.by_us * CYCLES_PER_US);
  EXPECT_EQ(bus.status() & 0xE0, c.flags) << c.what;
}

TEST(Status, FlagResetClearsFlagsAndTheTimersRunOn) {
  Bus bus;
  bus.write(0x02, 0xFE);  // runs out every 161 us
  bus.write(0x03, 0xFE);  // every 644 us
  bus.write(0x04, 0x03);
  bus.wait_us(700);
  EXPECT_EQ(bus.status() & 0xE0, 0xE0);
  // Reading does not clear; the reset bit does, and leaves the timers
  // running with their mask and start bits as they were.
  EXPECT_EQ(bus.status() & 0xE0, 0xE0);
  bus.write(0x04, 0x80);
  EXPECT_EQ(bus.status() & 0xE0, 0x00);
  bus.wait_us(200);
  EXPECT_EQ(bus.status() & 0xE0, 0xC0);
  bus.wait_us(600);
  EXPECT_EQ(bus.status() & 0xE0, 0xE0);
}

TEST(Status, StoppedTimerSetsNoFlag) {
  Bus bus;
  bus.write(0x02, 0x00);
  bus.write(0x04, 0x01);
  bus.wait_us(10000);
  bus.write(0x04, 0x00);  // stopped half way
  bus.wait_us(30000);
  EXPECT_EQ(bus.status() & 0xE0, 0x00);
}

}  // namespace
