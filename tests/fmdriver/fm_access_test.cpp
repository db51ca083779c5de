// Register access, status, the tick-count wait and chip detection, against
// the simulated bus and clock.
#include <gtest/gtest.h>

#include "tests/fmdriver/driver_fixture.h"
#include "tests/support/case_name.h"

namespace {

constexpr uint64_t TICK_CYCLES = 65536 * host::PIT_CYCLES;

using AccessTest = DriverTest;

// Register 0x1BD must arrive as 0xBD and value 0x120 as 0x20. `t` is advanced inside each entry,
// so every access is expected exactly one port access time after the one before it.
TEST_F(AccessTest, WriteMakesTheFixedPortPatternAndDropsHighBytes) {
  const uint64_t start = host::bus_now();
  fm_write(0x1BD, 0x120);
  std::vector<host::PortAccess> expected;
  uint64_t t = start;
  expected.push_back({t, 0x388, 0xBD, true});
  for (int i = 0; i < 6; ++i) expected.push_back({t += host::PORT_ACCESS_CYCLES, 0x388, 0, false});
  expected.push_back({t += host::PORT_ACCESS_CYCLES, 0x389, 0x20, true});
  for (int i = 0; i < 35; ++i) expected.push_back({t += host::PORT_ACCESS_CYCLES, 0x388, 0, false});
  EXPECT_EQ(chip.accesses(), expected);
  // 1 address write, 6 reads, 1 data write and 35 reads make 43 accesses; the last read's own time
  // counts too.
  EXPECT_EQ(host::bus_now(), start + 43 * host::PORT_ACCESS_CYCLES);
}

TEST_F(AccessTest, StatusReadsThePortOnceZeroExtended) {
  chip.queue_status({0xE5});
  EXPECT_EQ(fm_status(), 0xE5u);
  ASSERT_EQ(chip.accesses().size(), 1u);
  EXPECT_FALSE(chip.accesses()[0].write);
}

// `first` is the status until the timer preset is written, `second` the status from then on, and
// `result` what fm_detect must return.
struct DetectCase {
  const char* name;
  uint8_t first;
  uint8_t second;
  uint16_t result;
};

class DetectTest : public DriverTest, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(DetectTest, JudgesTheTopThreeStatusBitsAfterAFullRun) {
  const DetectCase& c = GetParam();
  // The first status is read before the timer preset is written, the
  // second after the 80-tick wait.
  bool preset_written = false;
  // -1 stands for "not seen yet". Each later status call overwrites second_tick, so the last one
  // counts; without any, it stays -1 and the check for 80 ticks fails.
  int32_t start_tick = -1;
  int32_t second_tick = -1;
  chip.on_register_write([&](const host::RegisterWrite& w) {
    if (w.reg == 0x02) preset_written = true;
    if (w.reg == 0x04 && w.value == 0x21) start_tick = host::bios_ticks();
  });
  chip.set_status_function([&](uint64_t) {
    if (preset_written && start_tick >= 0) second_tick = host::bios_ticks();
    return preset_written ? c.second : c.first;
  });

  EXPECT_EQ(fm_detect(), c.result);
  // The same six writes are expected in every case, so a wrong first status must not cut the run
  // short.
  const std::vector<RegValue> six = {{0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF},
                                     {0x04, 0x21}, {0x04, 0x60}, {0x04, 0x80}};
  EXPECT_EQ(writes(), six);
  EXPECT_GE(second_tick - start_tick, 80);
  EXPECT_LE(second_tick - start_tick, 81);
}

// Only the bits of 0xE0 count: 0x1F becomes 0 and 0xDF becomes 0xC0, which passes, while 0xE0 or
// 0x40 as the second status fails, as does a first status of 0x20.
INSTANTIATE_TEST_SUITE_P(Statuses, DetectTest,
                         ::testing::Values(DetectCase{"ChipAnswers", 0x00, 0xC0, 1},
                                           DetectCase{"LowBitsIgnored", 0x1F, 0xDF, 1},
                                           DetectCase{"Timer2AlsoSet", 0x00, 0xE0, 0},
                                           DetectCase{"NoInterruptRequest", 0x00, 0x40, 0},
                                           DetectCase{"FlagSetBeforeStart", 0x20, 0xC0, 0},
                                           DetectCase{"AllOnes", 0xFF, 0xFF, 0}),
                         test_support::CaseName());

TEST_F(AccessTest, DetectFindsNothingOnAnEmptyBus) {
  host::bus_detach_all();
  EXPECT_EQ(fm_detect(), 0u);
}

TEST_F(AccessTest, DelayOfZeroDoesNotReadTheClock) {
  const uint64_t start = host::bus_now();
  // A clock reading costs bus time, so an unchanged bus_now() shows that none took place.
  fm_delay(0);
  EXPECT_EQ(host::bus_now(), start);
}

TEST_F(AccessTest, NegativeDelayReturnsAfterOneFurtherClockReading) {
  const uint64_t start = host::bus_now();
  fm_delay(-5);
  // One reading fixes the start and the second already satisfies a negative wait.
  EXPECT_EQ(host::bus_now(), start + 2 * host::CLOCK_READ_CYCLES);
}

TEST_F(AccessTest, DelayReturnsAsSoonAsTheClockHasMovedOn) {
  for (int32_t ticks : {1, 5}) {
    const int32_t before = host::bios_ticks();
    fm_delay(ticks);
    EXPECT_EQ(host::bios_ticks(), before + ticks);
    // The next timer interrupt less one tick's length is the moment of the latest tick; the delay
    // may end at most one clock reading after it.
    const uint64_t last_tick_at = host::timer_next_due() - TICK_CYCLES;
    EXPECT_LE(host::bus_now() - last_tick_at, host::CLOCK_READ_CYCLES) << ticks;
  }
}

}  // namespace
